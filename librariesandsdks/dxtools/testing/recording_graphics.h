// Test fixture: the graphics layer on a recording device (no GL). The device records every
// call and draw; the default draw list is set up. Tests of drawing code check what was queued
// (CollectDrawPrims) or what a flush sent (device().draws, device().calls).
#pragma once

#include "host/gl_recording_device.h"
#include "librariesandsdks/dxtools/graphics/d3d_lifecycle.h"
#include "librariesandsdks/dxtools/graphics/d3d_tools.h"
#include "librariesandsdks/dxtools/graphics/drawlist.h"
#include "librariesandsdks/dxtools/graphics/dxeffect.h"

#include <memory>

class RecordingGraphics {
public:
    RecordingGraphics(int32_t width = 1280, int32_t height = 720)
    {
        auto device = std::make_unique<plx::GfxRecordingDevice>(uint32_t(width), uint32_t(height));
        device_ = device.get();
        GraphicsDeviceSettings settings;
        settings.width = width;
        settings.height = height;
        CreateDirect3D();
        AttachD3DDevice(std::move(device), settings);
        InitDefaultDrawList();
        ResetDrawList(nullptr);
        SetDrawBlendMode(1);
        SetDrawFilterMode(1);
        device_->ClearLog();
    }
    ~RecordingGraphics()
    {
        ResetDrawList(nullptr);
        ShutdownDefaultDrawList();
        EndFrameEffectTags();
        ShutdownDirect3D();
        SetDrawBlendMode(0);
        SetDrawFilterMode(0);
    }
    RecordingGraphics(const RecordingGraphics&) = delete;
    RecordingGraphics& operator=(const RecordingGraphics&) = delete;

    plx::GfxRecordingDevice& device() { return *device_; }

private:
    plx::GfxRecordingDevice* device_;
};
