/*
 * Drawing and the menu's wait read the same clock, in milliseconds.
 */
#include "session/parts/picture_refresh.h"

namespace host {

void PictureRefresh::drawn() {
    if (view_.draw(now_ms()) && on_plan) on_plan();
}

int PictureRefresh::wait_ms() { return view_.wait_ms(now_ms()); }

}  // namespace host
