/*
 * Gathers a description of the machine from Linux system files and uname. ReadMachineInfo reads
 * each file whole and hands the text to small parsers, which take the text rather than a path and
 * so work on any sample. A missing file or key gives an empty string instead of an error.
 */
#include "host/machineinfo.h"

#include <sys/utsname.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

namespace host {

namespace {

// A file that does not open yields no characters, so the result is empty, the same as for an empty
// file.
std::string ReadSystemFile(const char* path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string_view MachineInfoTrim(std::string_view text)
{
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) {
        return {};
    }
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

// The value after the first line that starts with `key` and is followed by `separator`.
std::string_view ValueOf(std::string_view text, std::string_view key, char separator)
{
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        const std::string_view line = text.substr(start, end - start);
        if (line.substr(0, key.size()) == key) {
            const std::string_view rest = line.substr(key.size());
            const size_t mark = rest.find(separator);
            // Only blanks may stand between key and separator: "model name\t: X" matches the key
            // "model name", but a longer key that merely begins with the same text does not, and
            // the search goes on.
            if (mark != std::string_view::npos && MachineInfoTrim(rest.substr(0, mark)).empty()) {
                return MachineInfoTrim(rest.substr(mark + 1));
            }
        }
        start = end + 1;
    }
    return {};
}

}  // namespace

std::string OsNameFromOsRelease(std::string_view osRelease)
{
    std::string_view name = ValueOf(osRelease, "PRETTY_NAME", '=');
    // Quotes are removed only as a matching pair; the size check keeps a lone quote from counting
    // as both ends.
    if (name.size() >= 2 && (name.front() == '"' || name.front() == '\'') && name.back() == name.front()) {
        name = name.substr(1, name.size() - 2);
    }
    return std::string(name);
}

std::string CpuFromCpuInfo(std::string_view cpuInfo)
{
    return std::string(ValueOf(cpuInfo, "model name", ':'));
}

std::string RamFromMemInfo(std::string_view memInfo)
{
    const std::string value(ValueOf(memInfo, "MemTotal", ':'));
    char* end = nullptr;
    // Parsing stops at the unit after the number: "16314200 kB" gives 16314200, and divided by
    // 1024, rounded down, "15931MB RAM". Text without a leading number gives an empty result.
    const unsigned long long kib = std::strtoull(value.c_str(), &end, 10);
    if (end == value.c_str()) {
        return {};
    }
    return std::to_string(kib / 1024) + "MB RAM";
}

MachineInfo ReadMachineInfo()
{
    MachineInfo info;
    // The trimmed view points into the temporary file text, so it is copied to a string within the
    // same statement.
    info.manufacturer = std::string(MachineInfoTrim(ReadSystemFile("/sys/class/dmi/id/sys_vendor")));
    info.model = std::string(MachineInfoTrim(ReadSystemFile("/sys/class/dmi/id/product_name")));
    info.os = OsNameFromOsRelease(ReadSystemFile("/etc/os-release"));
    utsname names{};
    if (uname(&names) == 0) {
        const std::string kernel = std::string(names.sysname) + " " + names.release + " (" + names.machine + ")";
        info.os = info.os.empty() ? kernel : info.os + ", " + kernel;
    }
    info.cpu = CpuFromCpuInfo(ReadSystemFile("/proc/cpuinfo"));
    info.ram = RamFromMemInfo(ReadSystemFile("/proc/meminfo"));
    return info;
}

}  // namespace host
