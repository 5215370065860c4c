#pragma once

#include "document/wordprocessor/desktop_handoff.h"

#include <memory>
#include <string>

/// A watch of the top-level windows of an X display, for the hand-off of documents: the windows
/// of the window manager's client list (_NET_CLIENT_LIST), or, where no window manager keeps
/// one, the mapped children of the root window that are not menus or tooltips
/// (override-redirect). `display` is an X display name (":0"); empty for $DISPLAY. None when no
/// display can be reached.
std::unique_ptr<wordprocessor::WindowWatch> WatchX11Windows(const std::string& display = {});

/// `watch`, which while it waits shows the busy cursor over the program's windows: the screens
/// take no input until the word processor's window shows or the patience ends, but repaint.
std::unique_ptr<wordprocessor::WindowWatch>
ShowingBusy(std::unique_ptr<wordprocessor::WindowWatch> watch);

/// The watch maker for the program, showing busy while it waits: X11 windows when the desktop is
/// X11 (a $DISPLAY and no Wayland display, where a word processor may show a window that X does not
/// see); none otherwise, so that a start is taken at its word there.
wordprocessor::WindowWatchMaker DesktopWindowWatch();
