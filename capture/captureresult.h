#pragma once

// The result codes live in the libraries' public interface; the shared code uses the same.
#include "slidecap.h"
