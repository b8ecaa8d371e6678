// The device-loss list: one process-wide list of small elements, one per resource that must be
// released before a device reset and made again after it. Owners build a temporary element
// with the resource's handle and hand it to Add / Remove; the list keeps clones.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

class DxLostRes_Element {
public:
    DxLostRes_Element() = default;
    explicit DxLostRes_Element(void* handle) : handle_(handle) {}
    virtual ~DxLostRes_Element() = default;
    virtual void SetHandle(void* handle) { handle_ = handle; }
    virtual void* GetHandle() const { return handle_; }
    virtual int NeedsRestore() const { return 0; }
    virtual int GetKind() const { return 0; }
    virtual DxLostRes_Element* Clone() const { return nullptr; }
    virtual void OnDeviceLost() {}
    virtual void OnDeviceReset() {}
    virtual int IsSame(const DxLostRes_Element& other) const
    {
        return other.GetKind() == GetKind() && other.GetHandle() == GetHandle() ? 1 : 0;
    }

private:
    void* handle_ = nullptr;
};

// Shared body of the element classes: clone of the same class with the same handle.
template <class Derived, int Kind>
class DxLostResEle_Base : public DxLostRes_Element {
public:
    using DxLostRes_Element::DxLostRes_Element;
    int GetKind() const override { return Kind; }
    DxLostRes_Element* Clone() const override
    {
        auto* e = new Derived();
        e->SetHandle(GetHandle());
        return e;
    }
};

class DxLostResList {
public:
    static DxLostResList& Instance();
    void Add(const DxLostRes_Element& element);
    void Remove(const DxLostRes_Element& element);
    void ReleaseAll();
    void RestoreAll();
    size_t Count() const;
    // Counts elements equal to `element` (kind and handle).
    size_t CountSame(const DxLostRes_Element& element) const;

private:
    // Add and Remove may come from loader threads while the game thread draws.
    mutable std::recursive_mutex mutex_;
    std::vector<std::unique_ptr<DxLostRes_Element>> elements_;
};
