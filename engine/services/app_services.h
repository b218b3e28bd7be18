#pragma once
// What the game asks of the device: open an address (the store page), network reachability, the
// screen's size and dots per inch, whether this is a phone.
#include "engine/services/service_settings.h"
#include <functional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace eng {

struct Screen;

class AppServices {
public:
    virtual ~AppServices() = default;
    // False when the address is refused (logged); true when it was handed to the system.
    virtual bool openUrl(const std::string& url) = 0;
    virtual NetworkReachability internetReachability() const = 0;
    // 0 is a legal answer: the size or density is unknown.
    virtual int screenWidth() const = 0;
    virtual int screenHeight() const = 0;
    virtual float dpi() const = 0;
    virtual bool isPhone() const = 0;
    // Every address opened this run, in order.
    const std::vector<std::string>& urlsOpened() const { return m_urlsOpened; }

    // The engine calls this at the end of every frame.
    virtual void deliver(double realtime) { (void)realtime; }

protected:
    std::vector<std::string> m_urlsOpened;
};

// http, https and market addresses with something after "://" and no spaces or control characters.
bool urlMayBeOpened(const std::string& url);

class LocalAppServices : public AppServices {
public:
    // `launch`: on the desktop, hand addresses to the system (xdg-open); headless runs and tests only
    // log and list them.
    LocalAppServices(const AppBehaviour& behaviour, const Screen& screen, bool launch)
        : m_behaviour(behaviour), m_screen(screen), m_launch(launch) {}
    ~LocalAppServices() override;
    bool openUrl(const std::string& url) override;
    NetworkReachability internetReachability() const override { return m_behaviour.reachability; }
    int screenWidth() const override;
    int screenHeight() const override;
    float dpi() const override;
    bool isPhone() const override { return m_behaviour.isPhone; }
    void deliver(double realtime) override; // reaps finished openers

private:
    const AppBehaviour& m_behaviour;
    const Screen& m_screen;
    bool m_launch;
    std::vector<pid_t> m_children;
};

} // namespace eng
