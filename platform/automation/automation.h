#pragma once

// The presentation program's object model, as the capture drives it.
#include "application.h"
#include "applicationfactory.h"
#include "automationconstants.h"
#include "automationerror.h"
#include "automationobject.h"
#include "presentation.h"
#include "shapes.h"
#include "slideshow.h"
#include "timeline.h"
