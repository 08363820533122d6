#include "capturewriter.h"

#include "scenariofile.h"
#include "scenarioutil.h"

#include <QSaveFile>

CCaptureWriter::CCaptureWriter() = default;

CCaptureWriter::~CCaptureWriter()
{
    Abandon();
}

QString CCaptureWriter::FormatHeader(const QString &name, const QString &playMode) const
{
    CScenarioHeader header;
    header.m_nAspect = m_nAspect == 1 ? 1 : 0;
    return CScenarioFile::HeaderLines(name, header.GetVersionText(), m_colour, playMode, QString()).join(u'\n')
           + u'\n';
}

bool CCaptureWriter::OpenScenarioFile(const QString &path, const QString &name)
{
    return Open(m_scenario, path, FormatHeader(name, QStringLiteral("MAIN")));
}

bool CCaptureWriter::WriteScenarioLine(const QString &text)
{
    return Write(m_scenario, text);
}

bool CCaptureWriter::CloseScenarioFile()
{
    return Close(m_scenario);
}

bool CCaptureWriter::OpenAnimationFile(const QString &path, int slideNumber)
{
    const QString name = QStringLiteral("SLIDE%1").arg(slideNumber, 3, 10, QLatin1Char('0'));
    return Open(m_animation, path, FormatHeader(name, QStringLiteral("ANIMATION")));
}

bool CCaptureWriter::WriteAnimationLine(const QString &text)
{
    return Write(m_animation, text);
}

bool CCaptureWriter::CloseAnimationFile()
{
    return Close(m_animation);
}

void CCaptureWriter::Abandon()
{
    if (m_scenario)
        m_scenario->cancelWriting();
    if (m_animation)
        m_animation->cancelWriting();
    m_scenario.reset();
    m_animation.reset();
}

bool CCaptureWriter::Open(std::unique_ptr<QSaveFile> &file, const QString &path,
                          const QString &header)
{
    if (file) {
        file->cancelWriting();
        file.reset();
    }
    auto opened = std::make_unique<QSaveFile>(path);
    // Unbuffered: rows held back in a buffer would be written out only by commit(), which
    // does not notice when that last write stops part-way (disk full) and would put a cut-off
    // file in place.
    if (!opened->open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return false;
    file = std::move(opened);
    return Write(file, header);
}

bool CCaptureWriter::Write(std::unique_ptr<QSaveFile> &file, const QString &text)
{
    if (!file)
        return true; // nothing is written to a file that is not open
    // A name the file's encoding cannot hold would be written changed: a write failure.
    bool encoded = false;
    const QByteArray bytes = CScenarioUtil::EncodeFileText(text, &encoded);
    if (!encoded || file->write(bytes) != bytes.size()) {
        file->cancelWriting();
        file.reset();
        return false;
    }
    return true;
}

bool CCaptureWriter::Close(std::unique_ptr<QSaveFile> &file)
{
    if (!file)
        return true;
    const QByteArray end = CScenarioFile::EndLine().toLatin1() + '\n';
    const bool written = file->write(end) == end.size();
    if (!written)
        file->cancelWriting();
    const bool committed = file->commit();
    file.reset();
    return written && committed;
}
