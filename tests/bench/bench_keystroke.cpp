// From a key to the window's pixels: dipswitch's address field against the
// bare Qt line edit of bare_window, each started afresh on one private X
// server, alternating. The key comes through XTest as a keyboard's would;
// the time ends with the first damage report of a repaint of the window.
// Keys come well inside the caret's blink, which each key restarts.
// Measured separately: the first keystroke of a session, and keystrokes at
// steady state (a digit typed, then taken back, again and again).
//   bench_keystroke DIPSWITCH BARE [PAIRS]
#include "xserver.h"

#include <xcb/damage.h>
#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <optional>
#include <vector>

#include <poll.h>
#include <sys/wait.h>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kSteadyKeys = 40;

struct X
{
    xcb_connection_t *connection = nullptr;
    xcb_window_t root = 0;
    uint8_t damageEvent = 0;
};

// The next event, or none once `millis` pass without one.
xcb_generic_event_t *NextEvent(const X &x, int millis)
{
    if (xcb_generic_event_t *event = xcb_poll_for_event(x.connection))
        return event;
    pollfd descriptor{xcb_get_file_descriptor(x.connection), POLLIN, 0};
    if (poll(&descriptor, 1, millis) <= 0)
        return nullptr;
    return xcb_poll_for_event(x.connection);
}

bool IsDamage(const X &x, const xcb_generic_event_t *event)
{
    return (event->response_type & 0x7f) == x.damageEvent + XCB_DAMAGE_NOTIFY;
}

// Waits until the window has been quiet for `millis`, dropping what came,
// and until the server has sent everything that came before.
void Settle(const X &x, xcb_damage_damage_t damage, int millis)
{
    while (xcb_generic_event_t *event = NextEvent(x, millis))
        std::free(event);
    if (damage != XCB_NONE)
        xcb_damage_subtract(x.connection, damage, XCB_NONE, XCB_NONE);
    std::free(xcb_get_input_focus_reply(x.connection, xcb_get_input_focus(x.connection), nullptr));
    while (xcb_generic_event_t *event = xcb_poll_for_event(x.connection))
        std::free(event);
}

// The caret blinks every half second while no key comes; a key restarts
// that. Right after a blink the next one is furthest away.
void AfterBlink(const X &x, xcb_damage_damage_t damage)
{
    for (;;) {
        xcb_generic_event_t *event = NextEvent(x, 1500);
        if (!event)
            break;
        const bool damaged = IsDamage(x, event);
        std::free(event);
        if (damaged)
            break;
    }
    Settle(x, damage, 20);
}

xcb_keycode_t Keycode(const X &x, xcb_keysym_t keysym)
{
    const xcb_setup_t *setup = xcb_get_setup(x.connection);
    const int count = setup->max_keycode - setup->min_keycode + 1;
    auto *reply = xcb_get_keyboard_mapping_reply(
        x.connection, xcb_get_keyboard_mapping(x.connection, setup->min_keycode, uint8_t(count)), nullptr);
    if (!reply)
        Fail("no keyboard mapping");
    const xcb_keysym_t *syms = xcb_get_keyboard_mapping_keysyms(reply);
    for (int code = 0; code < count; ++code) {
        for (int level = 0; level < reply->keysyms_per_keycode; ++level) {
            if (syms[code * reply->keysyms_per_keycode + level] == keysym) {
                std::free(reply);
                return xcb_keycode_t(setup->min_keycode + code);
            }
        }
    }
    Fail("no key for keysym " + std::to_string(keysym));
}

// Milliseconds from the key's press to the first repaint it causes.
double TimeKey(const X &x, xcb_damage_damage_t damage, xcb_keycode_t key)
{
    const auto start = Clock::now();
    xcb_test_fake_input(x.connection, XCB_KEY_PRESS, key, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    xcb_flush(x.connection);
    std::optional<double> millis;
    while (!millis) {
        xcb_generic_event_t *event = NextEvent(x, 5000);
        if (!event)
            Fail("a key gave no repaint within 5 s");
        if (IsDamage(x, event))
            millis = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        std::free(event);
    }
    xcb_test_fake_input(x.connection, XCB_KEY_RELEASE, key, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    xcb_flush(x.connection);
    Settle(x, damage, 60);
    return *millis;
}

struct Session
{
    double first = 0;
    std::vector<double> steady;
};

Session RunSession(const X &x, const char *program)
{
    const pid_t pid = StartQuietly(program);
    xcb_window_t window = XCB_NONE;
    while (window == XCB_NONE) {
        xcb_generic_event_t *event = NextEvent(x, 20000);
        if (!event)
            Fail(std::string(program) + " mapped no window");
        if ((event->response_type & 0x7f) == XCB_MAP_NOTIFY) {
            const auto *map = reinterpret_cast<xcb_map_notify_event_t *>(event);
            if (map->event == x.root && !map->override_redirect)
                window = map->window;
        }
        std::free(event);
    }
    const xcb_damage_damage_t damage = xcb_generate_id(x.connection);
    xcb_damage_create(x.connection, damage, window, XCB_DAMAGE_REPORT_LEVEL_RAW_RECTANGLES);
    xcb_set_input_focus(x.connection, XCB_INPUT_FOCUS_POINTER_ROOT, window, XCB_CURRENT_TIME);
    // Drawn in full and idle before the first key.
    Settle(x, damage, 300);
    AfterBlink(x, damage);

    Session session;
    session.first = TimeKey(x, damage, Keycode(x, '5'));
    const xcb_keycode_t one = Keycode(x, '1');
    const xcb_keycode_t backspace = Keycode(x, 0xff08);
    for (int i = 0; i < kSteadyKeys; ++i)
        session.steady.push_back(TimeKey(x, damage, i % 2 ? backspace : one));

    xcb_damage_destroy(x.connection, damage);
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    Settle(x, XCB_NONE, 50);
    return session;
}

} // namespace

int main(int argc, char *argv[])
{
    const PairedPrograms programs = PairedArguments(argc, argv);

    const PrivateX server = StartPrivateX();
    X x;
    x.connection = server.connection;
    x.root = server.root;
    const xcb_query_extension_reply_t *damageExtension = xcb_get_extension_data(x.connection, &xcb_damage_id);
    if (!damageExtension || !damageExtension->present)
        Fail("the X server has no DAMAGE extension");
    x.damageEvent = damageExtension->first_event;
    std::free(xcb_damage_query_version_reply(x.connection, xcb_damage_query_version(x.connection, 1, 1), nullptr));

    RunSession(x, programs.ours); // warm file caches for both
    RunSession(x, programs.bare);
    std::vector<double> firstOurs, firstBare, steadyOurs, steadyBare, steadyRatios;
    for (int i = 0; i < programs.pairs; ++i) {
        const Session ours = RunSession(x, programs.ours);
        const Session bare = RunSession(x, programs.bare);
        firstOurs.push_back(ours.first);
        firstBare.push_back(bare.first);
        steadyOurs.push_back(Median(ours.steady));
        steadyBare.push_back(Median(bare.steady));
        steadyRatios.push_back(steadyOurs.back() / steadyBare.back());
    }
    xcb_disconnect(x.connection);
    kill(server.xvfb, SIGTERM);
    waitpid(server.xvfb, nullptr, 0);

    std::sort(steadyRatios.begin(), steadyRatios.end());
    std::printf("key to repaint, medians of %d alternating sessions on one Xvfb (ms)\n", programs.pairs);
    std::printf("%-34s %9s %9s %8s\n", "", "dipswitch", "bare", "ratio");
    std::printf("%-34s %9.2f %9.2f %8.2f\n", "first keystroke of a session", Median(firstOurs), Median(firstBare),
                Median(firstOurs) / Median(firstBare));
    std::printf("%-34s %9.2f %9.2f %8.2f  (sessions %.2f-%.2f)\n", "steady keystroke", Median(steadyOurs),
                Median(steadyBare), Median(steadyOurs) / Median(steadyBare), steadyRatios.front(), steadyRatios.back());
    return 0;
}
