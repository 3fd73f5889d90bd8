// Sizing and placing window "main": the column widths, the start-up placement, the
// first-show fix-up and the window-event handler.
#pragma once
#include <cstdint>

#include "app/application.h"

namespace tivra::host {

// Resizes the window for one or two columns, keeping its right edge.
Status apply_cols(Application& app, Window& window, uint8_t cols);
// Before the first show: the saved geometry if it is on screen, else the bottom right.
void initial_placement(Application& app);
// Half a second after the first show: saved size, columns and placement once more.
void first_show_fixup(Application& app);
// Resize, close request and focus of the application's windows.
void on_window_event(Application& app, Window& window, WindowEvent& event);

}  // namespace tivra::host
