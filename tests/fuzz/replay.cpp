// Without libFuzzer the targets still run every seed once: the arguments are seed files or
// folders of them. A missing or empty seed folder fails, so that lost seeds are noticed.

#include "fuzzsupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>

int main(int argc, char **argv)
{
    QStringList inputs;
    for (int i = 1; i < argc; ++i) {
        const QString argument = QString::fromLocal8Bit(argv[i]);
        if (QFileInfo(argument).isDir()) {
            for (const QFileInfo &entry : QDir(argument).entryInfoList(QDir::Files, QDir::Name))
                inputs << entry.filePath();
        } else {
            inputs << argument;
        }
    }
    if (inputs.isEmpty()) {
        fprintf(stderr, "no seeds to replay\n");
        return 1;
    }
    for (const QString &input : inputs) {
        QFile file(input);
        if (!file.open(QIODevice::ReadOnly)) {
            fprintf(stderr, "cannot read %s\n", qPrintable(input));
            return 1;
        }
        const QByteArray bytes = file.readAll();
        LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t *>(bytes.constData()), size_t(bytes.size()));
    }
    printf("%lld seeds replayed\n", static_cast<long long>(inputs.size()));
    return 0;
}
