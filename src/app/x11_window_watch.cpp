#include "app/x11_window_watch.h"

#include <QApplication>
#include <QCursor>

#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <set>
#include <thread>

namespace {

struct FreeReply {
    void operator()(void* reply) const { std::free(reply); }
};
template <typename Reply> using ReplyPtr = std::unique_ptr<Reply, FreeReply>;

class X11WindowWatch final : public wordprocessor::WindowWatch {
public:
    X11WindowWatch(xcb_connection_t* connection, xcb_window_t root)
        : m_connection(connection), m_root(root), m_before(shown()) {}
    ~X11WindowWatch() override { xcb_disconnect(m_connection); }
    X11WindowWatch(const X11WindowWatch&) = delete;
    X11WindowWatch& operator=(const X11WindowWatch&) = delete;

    bool newWindowWithin(std::chrono::milliseconds patience) override {
        const auto deadline = std::chrono::steady_clock::now() + patience;
        for (;;) {
            for (xcb_window_t window : shown())
                if (!m_before.count(window))
                    return true;
            // A display that went away shows nothing more.
            if (xcb_connection_has_error(m_connection) ||
                std::chrono::steady_clock::now() >= deadline)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }

private:
    std::set<xcb_window_t> shown() {
        std::set<xcb_window_t> windows;
        if (clientList(windows))
            return windows;
        // No window manager's list: the root's mapped children, less menus and tooltips.
        const ReplyPtr<xcb_query_tree_reply_t> tree(
            xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, m_root), nullptr));
        if (!tree)
            return windows;
        const xcb_window_t* children = xcb_query_tree_children(tree.get());
        const int count = xcb_query_tree_children_length(tree.get());
        std::vector<xcb_get_window_attributes_cookie_t> asked;
        asked.reserve(std::size_t(count));
        for (int k = 0; k < count; ++k)
            asked.push_back(xcb_get_window_attributes(m_connection, children[k]));
        for (int k = 0; k < count; ++k) {
            const ReplyPtr<xcb_get_window_attributes_reply_t> attributes(
                xcb_get_window_attributes_reply(m_connection, asked[std::size_t(k)], nullptr));
            if (attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE &&
                !attributes->override_redirect)
                windows.insert(children[k]);
        }
        return windows;
    }

    // The windows the window manager lists; false when it keeps no list.
    bool clientList(std::set<xcb_window_t>& windows) {
        if (m_clientList == XCB_ATOM_NONE) {
            static constexpr char Name[] = "_NET_CLIENT_LIST";
            const ReplyPtr<xcb_intern_atom_reply_t> atom(xcb_intern_atom_reply(
                m_connection, xcb_intern_atom(m_connection, 1, sizeof Name - 1, Name), nullptr));
            if (!atom || atom->atom == XCB_ATOM_NONE)
                return false;
            m_clientList = atom->atom;
        }
        const ReplyPtr<xcb_get_property_reply_t> list(xcb_get_property_reply(
            m_connection,
            xcb_get_property(m_connection, 0, m_root, m_clientList, XCB_ATOM_WINDOW, 0, 1 << 16),
            nullptr));
        if (!list || list->type != XCB_ATOM_WINDOW || list->format != 32)
            return false;
        const auto* listed = static_cast<const xcb_window_t*>(xcb_get_property_value(list.get()));
        const int count = xcb_get_property_value_length(list.get()) / 4;
        windows.insert(listed, listed + count);
        return true;
    }

    xcb_connection_t* m_connection;
    xcb_window_t m_root;
    xcb_atom_t m_clientList = XCB_ATOM_NONE;
    std::set<xcb_window_t> m_before;
};

class BusyWatch final : public wordprocessor::WindowWatch {
public:
    explicit BusyWatch(std::unique_ptr<wordprocessor::WindowWatch> watch)
        : m_watch(std::move(watch)) {}

    bool newWindowWithin(std::chrono::milliseconds patience) override {
        using namespace std::chrono;
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // In short waits, between which the screens repaint and their timers run; they take no
        // input (a click or a key waits until the end), so nothing starts over the hand-off.
        constexpr milliseconds slice(100);
        const auto deadline = steady_clock::now() + patience;
        bool shown = false;
        for (;;) {
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            const auto left = duration_cast<milliseconds>(deadline - steady_clock::now());
            shown = m_watch->newWindowWithin(std::clamp(left, milliseconds(0), slice));
            if (shown || steady_clock::now() >= deadline)
                break;
        }
        QApplication::restoreOverrideCursor();
        return shown;
    }

private:
    std::unique_ptr<wordprocessor::WindowWatch> m_watch;
};

} // namespace

std::unique_ptr<wordprocessor::WindowWatch>
ShowingBusy(std::unique_ptr<wordprocessor::WindowWatch> watch) {
    if (!watch)
        return nullptr;
    return std::make_unique<BusyWatch>(std::move(watch));
}

std::unique_ptr<wordprocessor::WindowWatch> WatchX11Windows(const std::string& display) {
    int screenNumber = 0;
    xcb_connection_t* connection =
        xcb_connect(display.empty() ? nullptr : display.c_str(), &screenNumber);
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        return nullptr;
    }
    xcb_screen_iterator_t screen = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int k = 0; k < screenNumber && screen.rem > 0; ++k)
        xcb_screen_next(&screen);
    if (screen.rem == 0) {
        xcb_disconnect(connection);
        return nullptr;
    }
    return std::make_unique<X11WindowWatch>(connection, screen.data->root);
}

wordprocessor::WindowWatchMaker DesktopWindowWatch() {
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if (!x11 || !*x11 || (wayland && *wayland))
        return {};
    return [] { return ShowingBusy(WatchX11Windows()); };
}
