#pragma once

#include <QString>

// What the conversion passes report to while they work: a phase text, a range and a
// position, and whether the user asked to stop. The progress dialog is one; tests give
// their own.
class IConvertProgress
{
public:
    virtual ~IConvertProgress() = default;
    virtual void SetStatusText(const QString &text) = 0;
    virtual void SetRange(int lower, int upper) = 0;
    virtual void SetPos(int position) = 0;
    // True once after the user asked to stop; the request is forgotten when read.
    virtual bool IsCancelled() = 0;
    virtual void Hide() = 0;
};
