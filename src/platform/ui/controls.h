#pragma once
// The class library's controls, one family to a header, each wrapping one Qt widget
// that alone holds its state. Construction takes the layout numbers: parent, left,
// top, width, height.
#include "platform/ui/buttons.h"
#include "platform/ui/choices.h"
#include "platform/ui/control.h"
#include "platform/ui/edits.h"
#include "platform/ui/graphics.h"
#include "platform/ui/labels.h"
#include "platform/ui/lists.h"
#include "platform/ui/menu.h"
#include "platform/ui/panels.h"
#include "platform/ui/progress_bar.h"
#include "platform/ui/string_grid.h"
#include "platform/ui/up_down.h"
