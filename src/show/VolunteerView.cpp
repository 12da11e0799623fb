#include "show/VolunteerView.h"

namespace tarvik
{

VolunteerView::VolunteerView() : PlaceholderView ("VolunteerView") {}

} // namespace tarvik
