/*
 * Checks an address against a short list of schemes and, where launching is enabled, passes it to
 * the system's opener. Started openers are remembered by process id and collected later by
 * deliver(), which the destructor runs once more. The screen queries answer from the settings
 * first and from the screen otherwise.
 */
#include "engine/services/app_services.h"
#include "engine/core/log.h"
#include "engine/core/screen.h"
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <spawn.h>
#include <sys/wait.h>
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

extern char** environ;

namespace eng {

bool urlMayBeOpened(const std::string& url) {
    auto lower = url.substr(0, std::min<size_t>(url.size(), 9));
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    size_t rest = 0;
    for (const char* scheme : {"http://", "https://", "market://"})
        if (lower.rfind(scheme, 0) == 0) rest = std::strlen(scheme);
    if (rest == 0 || rest == url.size()) return false;
    return std::none_of(url.begin(), url.end(), [](unsigned char c) { return c <= ' ' || c == 0x7f; });
}

LocalAppServices::~LocalAppServices() {
    // Openers that are still running are left to the system; finished ones are reaped.
    deliver(0);
}

bool LocalAppServices::openUrl(const std::string& url) {
    if (!urlMayBeOpened(url)) {
        log::warning("app: refused to open '%s': only http, https and market addresses are opened",
                     url.c_str());
        return false;
    }
    m_urlsOpened.push_back(url);
    if (!m_launch) {
        log::info("app: open URL %s (not launched in this run)", url.c_str());
        return true;
    }
#ifdef __EMSCRIPTEN__
    // In a browser: a new tab, the game's page stays where it is.
    EM_ASM({ window.open(UTF8ToString($0), '_blank', 'noopener'); }, url.c_str());
    log::info("app: opened URL %s", url.c_str());
    return true;
#else
    // An argument vector, never a shell: the address cannot be read as a command.
    std::string arg = url;
    char* argv[] = {const_cast<char*>("xdg-open"), arg.data(), nullptr};
    pid_t pid = 0;
    // posix_spawnp returns the error number itself, so rc goes to strerror rather than errno.
    int rc = posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ);
    if (rc != 0) {
        log::warning("app: cannot start xdg-open for %s: %s", url.c_str(), std::strerror(rc));
        return false;
    }
    m_children.push_back(pid);
    log::info("app: opened URL %s", url.c_str());
    return true;
#endif
}

void LocalAppServices::deliver(double realtime) {
    (void)realtime;
    // WNOHANG returns 0 for a running child, which stays listed without stalling the frame. ECHILD
    // means there is nothing left to wait for, so that pid is dropped too.
    std::erase_if(m_children, [](pid_t pid) {
        int status = 0;
        pid_t r = waitpid(pid, &status, WNOHANG);
        return r == pid || (r < 0 && errno == ECHILD);
    });
}

int LocalAppServices::screenWidth() const {
    // The test is for presence, so a configured 0 still wins over the real width.
    return m_behaviour.screenWidth ? int(*m_behaviour.screenWidth) : m_screen.width;
}
int LocalAppServices::screenHeight() const {
    return m_behaviour.screenHeight ? int(*m_behaviour.screenHeight) : m_screen.height;
}
float LocalAppServices::dpi() const { return m_behaviour.dpi ? float(*m_behaviour.dpi) : m_screen.dpi; }

} // namespace eng
