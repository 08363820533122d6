#pragma once
// What every fuzz target shares: one application object, message boxes answered silently,
// Qt's own warnings kept quiet, and a private folder for the inputs that readers only take
// as files.

#include <QString>

#include <cstddef>
#include <cstdint>

namespace fuzzsupport {

// Sets everything up on the first call; later calls do nothing.
void prepare();
// Writes the input at `relative` inside the private folder (folders made on the way) and
// returns its full path.
QString writeInput(const QString &relative, const uint8_t *data, size_t size);

} // namespace fuzzsupport

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);
