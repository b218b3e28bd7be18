#pragma once
// A list of subscribers to one service notification. Handlers run in subscription order; a handler
// may subscribe or unsubscribe others while it runs (the change applies to the next emit).
#include <functional>
#include <utility>
#include <vector>

namespace eng {

template <class... Args> class Signal {
public:
    using Handler = std::function<void(Args...)>;

    // Returns an id for unsubscribe().
    int subscribe(Handler fn) {
        m_handlers.emplace_back(++m_lastId, std::move(fn));
        return m_lastId;
    }
    void unsubscribe(int id) {
        std::erase_if(m_handlers, [id](const auto& h) { return h.first == id; });
    }
    void clear() { m_handlers.clear(); }
    bool empty() const { return m_handlers.empty(); }

    void emit(Args... args) const {
        // A copy, so handlers can change the list; the services deliver on the main thread only.
        auto handlers = m_handlers;
        for (auto& h : handlers)
            h.second(args...);
    }

private:
    std::vector<std::pair<int, Handler>> m_handlers;
    int m_lastId = 0;
};

} // namespace eng
