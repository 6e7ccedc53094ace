#pragma once
// A panel's controls sit on a page that scrolls when the window gives the panel less height than they need;
// its add and reset buttons stay in a row under the page, always in sight.

class QWidget;

namespace lumetra::app {

// Returns the page, on which the panel puts its layout.
QWidget* ScrollingPage(QWidget* panel);
// Puts a button (the panel's add button, its Reset) in the row under the scrolling page, so it is always in
// sight however the panel is scrolled. Buttons keep the order they are pinned in, at the right.
void PinBelowPage(QWidget* panel, QWidget* button);

}  // namespace lumetra::app
