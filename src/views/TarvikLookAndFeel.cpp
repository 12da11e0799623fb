#include "views/TarvikLookAndFeel.h"

namespace tarvik
{

TarvikLookAndFeel::TarvikLookAndFeel() = default;

} // namespace tarvik
