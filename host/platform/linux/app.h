#pragma once

namespace velmaro::linux_host {

// The whole program: single-instance guard, window, tray, hotkey, links, commands, main loop.
int run(int argc, char** argv);

}  // namespace velmaro::linux_host
