# SPDX-License-Identifier: GPL-3.0-or-later
# Sourced by the scripts that click the window: `window_position NAME` prints "X Y", the middle
# of the control NAME in window-client coordinates (x + width / 2, y + height / 2 of its rectangle
# in ui/Unit1.ui, moved by the rectangles of the pages it lies on). Without a window manager the window has no frame, so these are also xdotool's
# window coordinates.
window_position() {
  case $1 in
    # The page buttons and "выход": x 1012, 160 x 28, tops 580, 612, 644, 676 and 766.
    Btn_tit) echo 1092 594 ;;
    Btn_teor) echo 1092 626 ;;
    Btn_exp1) echo 1092 658 ;;
    Btn_vopr) echo 1092 690 ;;
    Btn_close) echo 1092 780 ;;
    # On the task page, whose rectangle starts at 8, 8.
    Btn_izm) echo 376 734 ;;
    *)
      echo "window_position: no position for $1" >&2
      return 1
      ;;
  esac
}
