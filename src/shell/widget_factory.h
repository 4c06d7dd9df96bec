#pragma once
// The widget factory lives with the foundation's widgets (the dialogs of the
// foundation make their controls with it too); windows may include it by
// either name.
#include "foundation/widget_factory.h"
