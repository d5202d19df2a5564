// The web engine's helper process for the player's pages: the engine's stock start, with freed
// memory given back to the system (releasefree.h). Without it each renderer kept about 10 MB that
// Ruffle's compilation and the pages had freed.
#include "common/html/releasefree.h"

#include <QCoreApplication>

#include <cerrno>
#include <ctime>
#include <dlfcn.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace QtWebEngineCore {
int processMain(int argc, const char **argv);
}

// A sandboxed renderer cannot read the time zone files; the engine answers localtime() through
// its zygote, as in the engine's stock helper.
namespace sandbox {
struct tm *localtime_override(const time_t *timep);
struct tm *localtime64_override(const time_t *timep);
struct tm *localtime_r_override(const time_t *timep, struct tm *result);
struct tm *localtime64_r_override(const time_t *timep, struct tm *result);
} // namespace sandbox

// Named by assembler label: <ctime> already declares these, as noexcept.
#define NV_PROXY(name, ...)                                                                        \
    __attribute__((visibility("default"))) struct tm *name##_proxy(__VA_ARGS__) __asm__(#name)
NV_PROXY(localtime, const time_t *timep);
NV_PROXY(localtime64, const time_t *timep);
NV_PROXY(localtime_r, const time_t *timep, struct tm *result);
NV_PROXY(localtime64_r, const time_t *timep, struct tm *result);
#undef NV_PROXY

struct tm *localtime_proxy(const time_t *timep) { return sandbox::localtime_override(timep); }
struct tm *localtime64_proxy(const time_t *timep) { return sandbox::localtime64_override(timep); }
struct tm *localtime_r_proxy(const time_t *timep, struct tm *result)
{
    return sandbox::localtime_r_override(timep, result);
}
struct tm *localtime64_r_proxy(const time_t *timep, struct tm *result)
{
    return sandbox::localtime64_r_override(timep, result);
}

// The engine's helper makes an empty "locales" folder beside its program (the language packs
// themselves come from the player). The programs write nothing beside themselves: on a disc the
// folder is read-only, and in an installation it is not the user's. Found before the sandbox.
namespace {
std::string g_localesBesideUs;
}

__attribute__((visibility("default"))) int mkdir_proxy(const char *path, mode_t mode) __asm__("mkdir");
int mkdir_proxy(const char *path, mode_t mode)
{
    using Mkdir = int (*)(const char *, mode_t);
    static const Mkdir next = reinterpret_cast<Mkdir>(dlsym(RTLD_NEXT, "mkdir"));
    std::string asked = path ? path : "";
    while (asked.size() > 1 && asked.back() == '/')
        asked.pop_back();
    if (!g_localesBesideUs.empty() && g_localesBesideUs == asked) {
        errno = EROFS;
        return -1;
    }
    return next(path, mode);
}

int main(int argc, const char **argv)
{
    nv::html::setReleaseFreedMemory(true);
    char exe[4096];
    const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n > 0) {
        const std::string self(exe, size_t(n));
        g_localesBesideUs = self.substr(0, self.rfind('/')) + "/locales";
    }
    // The engine rewrites argv for the process title; Qt gets copies of its own.
    std::vector<std::string> copies(argv, argv + argc);
    std::vector<char *> args;
    for (std::string &copy : copies)
        args.push_back(copy.data());
    args.push_back(nullptr);
    int qtArgc = argc;
    QCoreApplication application(qtArgc, args.data());
    return QtWebEngineCore::processMain(argc, argv);
}
