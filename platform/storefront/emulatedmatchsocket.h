// The emulated match-socket record of this platform.
#pragma once

#include <cstdint>

// The match socket of this platform is a record only: no operating-system socket exists.
struct CEmulatedMatchSocket {
    int32_t socket = -1;
    uint16_t localPort = 0;
    uint16_t secondPort = 0;

    int32_t Open(uint16_t port, uint16_t value)
    {
        localPort = port;
        secondPort = value;
        socket = 0;
        return 0;
    }
    int32_t Reopen() { return 0; }
    void Close() { socket = -1; }
    void Reset()
    {
        socket = -1;
        localPort = secondPort = 0;
    }
    void ClearSocket() { socket = 0; }
};
