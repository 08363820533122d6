// The animation scenario reader: the whole shape list as the side view reads it, and the
// first data line as the cell list reads it.

#include "fuzzsupport.h"

#include "animationscenario.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzzsupport::prepare();
    const QString path = fuzzsupport::writeInput(QStringLiteral("D/SUBD0001.RVX"), data, size);
    CAnimationScenario animation;
    if (animation.ReadShapeList(path) > 0) {
        for (const auto &shape : animation.Shapes())
            animation.GetPicturePath(*shape);
    }
    CAnimationScenario::ReadFirstShapeLine(path);
    return 0;
}
