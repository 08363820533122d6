// The scenario file reader, as opening a .SIT from disk runs it: the file, then the folders
// its name leads to, then the music it names.

#include "fuzzsupport.h"

#include "qvx2doc.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzzsupport::prepare();
    const QString path = fuzzsupport::writeInput(QStringLiteral("S/S.SIT"), data, size);
    CQVX2Doc doc;
    if (doc.ReadScenario(path) == CQVX2Doc::LoadOk && doc.TakeFoldersFromPath(path)) {
        doc.CheckBackgroundMusic();
        doc.ComposeScenarioLines();
    }
    return 0;
}
