/*
 * Runs at most one thread per object, with the handle itself as the state flag: while it is
 * non-null, Start refuses and SetRoutine changes nothing. Join and GetState leave the handle set,
 * so a thread that has ended still blocks a new Start until Close clears it.
 */
#include "librariesandsdks/dxtools/system/threadobject.h"

int32_t CThreadObject::Start(Routine newRoutine, void* newParameter)
{
    if (handle != nullptr) {
        return 0;
    }
    if (newRoutine != nullptr) {
        routine = newRoutine;
    }
    if (newParameter != nullptr) {
        parameter = newParameter;
    }
    if (routine == nullptr) {
        return 0;
    }
    handle = host::CreateThread(routine, parameter, &threadId);
    return handle != nullptr ? 1 : 0;
}

void CThreadObject::SetRoutine(Routine newRoutine)
{
    if (handle == nullptr) {
        routine = newRoutine;
    }
}

void CThreadObject::Join()
{
    if (handle != nullptr) {
        host::WaitForThread(handle, host::INFINITE);
    }
}

int32_t CThreadObject::GetState() const
{
    if (handle == nullptr) {
        return -1;
    }
    switch (host::WaitForThread(handle, 0)) {
    case host::WAIT_OBJECT_0:
        return 0;
    case host::WAIT_TIMEOUT:
        return 1;
    case host::WAIT_FAILED:
        return -1;
    default:
        return 255;
    }
}

int32_t CThreadObject::Close()
{
    int32_t closed = 0;
    if (handle != nullptr) {
        closed = host::CloseThread(handle) ? 1 : 0;
        handle = nullptr;
    }
    threadId = 0;
    // The routine stays stored, so a later Start(nullptr, p) runs it again with p as its
    // parameter.
    parameter = nullptr;
    return closed;
}

void CThreadObject::Release()
{
    Close();
}
