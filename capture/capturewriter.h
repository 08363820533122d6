#pragma once

#include <QString>

#include <memory>

class QSaveFile;

// Writes the scenario file and the current slide's animation scenario while the show runs.
// The grammar is the scenario files' own (upper-case lines, each ended by a line feed alone,
// CP932 on disk); what differs from the document's writers is that rows arrive one by one
// as slides and steps are captured, so the files stay open through the show. Each file goes
// to a temporary name and replaces its path only when closed complete: a show that dies
// halfway leaves no scenario file that looks finished.
class CCaptureWriter
{
public:
    CCaptureWriter();
    ~CCaptureWriter();

    // aspect 1 gives VERSION=03.00, anything else 02.00; colour is 0xRRGGBB.
    void SetHeaderValues(int aspect, quint32 backgroundColour)
    {
        m_nAspect = aspect;
        m_colour = backgroundColour;
    }

    bool OpenScenarioFile(const QString &path, const QString &name);
    bool WriteScenarioLine(const QString &text);
    bool CloseScenarioFile();
    bool IsScenarioOpen() const { return m_scenario != nullptr; }

    bool OpenAnimationFile(const QString &path, int slideNumber);
    bool WriteAnimationLine(const QString &text);
    bool CloseAnimationFile();
    bool IsAnimationOpen() const { return m_animation != nullptr; }

    // Drops both files unwritten (their paths keep what they had).
    void Abandon();

    // "[Project]" ... "[Data]" with the name line, the version and colour, and the play mode.
    QString FormatHeader(const QString &name, const QString &playMode) const;

private:
    bool Open(std::unique_ptr<QSaveFile> &file, const QString &path, const QString &header);
    bool Write(std::unique_ptr<QSaveFile> &file, const QString &text);
    bool Close(std::unique_ptr<QSaveFile> &file);

    std::unique_ptr<QSaveFile> m_scenario;
    std::unique_ptr<QSaveFile> m_animation;
    int m_nAspect = 0;
    quint32 m_colour = 0;
};
