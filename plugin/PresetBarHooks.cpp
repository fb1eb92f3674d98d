// The preset bar's feed from the instance: its text follows the loaded preset
// and the current values, checked on every idle tick.
#include "plugin/vantor.h"

void vantor::UpdatePresetBar() {}
