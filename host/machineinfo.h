// What the system tells of the machine for the system information report: maker and model, the
// operating system, the processor and the installed memory. A fact that cannot be read is empty.
#pragma once

#include <string>
#include <string_view>

namespace host {

struct MachineInfo {
    std::string manufacturer;
    std::string model;
    std::string os;
    std::string cpu;
    std::string ram;
};
MachineInfo ReadMachineInfo();

// The text readers behind it, each taking a whole system file.
// PRETTY_NAME of an os-release file, quotes removed; empty when absent.
std::string OsNameFromOsRelease(std::string_view osRelease);
// The first "model name" of a cpuinfo file.
std::string CpuFromCpuInfo(std::string_view cpuInfo);
// MemTotal of a meminfo file as "<n>MB RAM"; empty when absent.
std::string RamFromMemInfo(std::string_view memInfo);

}  // namespace host
