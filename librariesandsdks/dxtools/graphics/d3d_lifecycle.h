// The graphics device's lifecycle: the device holder started and ended together with what the
// drawing parts keep around a device (the effect technique table, the debug font texture, the
// primitive batcher) and the reset that releases and restores them around a lost device. It sits
// above the device holder (d3d_tools.h) and the parts, so none of them reaches back to it.
#pragma once

#include "librariesandsdks/dxtools/graphics/d3d_tools.h"

#include <memory>

// The holder (adapter information read) and the effect technique table. Returns 1.
int CreateDirect3D();
// Creates the device for the holder, then the debug font and the batcher. 0 without a holder,
// when a device exists or when creation fails.
int InitGraphicsDevice(const GraphicsDeviceSettings& settings);
// Stores a device made elsewhere (a recording device in tests) as the global device and runs the
// same steps as a successful creation, making the holder first when there is none. Takes
// ownership.
int AttachD3DDevice(std::unique_ptr<plx::GfxDevice> device, const GraphicsDeviceSettings& settings);
// Frees the debug font, the effect techniques and the batcher, then the device and its holder.
void ShutdownDirect3D();
// Releases every lost-device resource and the batch buffers, resets the device and restores
// them (main thread, under the frame lock). 0 without a device or when the reset fails.
int ResetDirect3DDevice();
