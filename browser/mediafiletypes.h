#pragma once

#include <QString>

// The kinds of files the browser offers: which extensions count, which type filter lets a
// file through and the type texts the list sorts by.
class CMediaFileTypes
{
public:
    // Each supported lower-case extension followed by ";". An extension's index is its
    // offset in this text: bmp 0, jpg 4, jpeg 8, mpg 13, mpeg 17, ppt 22, pptx 26.
    static const QString &Extensions();
    enum Type { Unsupported = -1, Bmp = 0, Jpeg = 1, Mpeg = 2, Presentation = 3 };
    static constexpr int kPptIndex = 22;
    // Filter indices of the bar's combo: 0 every supported type, 1 BMP, 2 JPEG, 3 MPEG,
    // 4 presentations; any other value lets no file through.
    static constexpr int kFilterCount = 5;

    // The extension index of the text after the last "." (compared in lower case); -1 when
    // there is no "." or the extension is not supported.
    static int GetExtensionIndex(const QString &path);
    static int GetFileType(const QString &path);
    // Strings 1020 to 1023 by type; empty for anything else.
    static QString GetTypeText(const QString &path);
    static bool PassesFilter(const QString &path, int filter);
};
