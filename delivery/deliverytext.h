#pragma once

#include <QString>
#include <QStringList>

// Texts of the delivery windows and boxes, filled in the way the string table writes them:
// "%s" takes the next argument in order, "%c:\" (a drive root in the stored text) takes the
// path of the volume or folder concerned.
class DeliveryText
{
public:
    static QString format(int id, const QStringList &args = {});
    static QString fill(QString text, const QStringList &args);
    static QString driveNotReady(const QString &root);
    // Why a file operation failed (errno), in the words of the interface: write protected,
    // drive removed, disk full, or the error number.
    static QString reason(int error);
    // `text` with the reason on a line of its own.
    static QString withReason(const QString &text, int error);

    static constexpr int kReplaceQuestion = 1000;
    static constexpr int kDeleteQuestion = 1001;
    static constexpr int kEditAutorunQuestion = 1015;
    static constexpr int kTransferFailed = 1016;
    static constexpr int kTransferQuestion = 1018;
    static constexpr int kCannotOpenFile = 1034;
    static constexpr int kTooManyScenarios = 1044;
    static constexpr int kDriveNotReady = 1053;
    static constexpr int kScenarioIncomplete = 1069;
    static constexpr int kAlreadyListed = 61447;
    static constexpr int kDiskFull = 61448;
    static constexpr int kCannotCopy = 61449;
    static constexpr int kPathTooDeep = 61452;
    static constexpr int kChooseDestination = 61453;
    static constexpr int kChooseDeleteFolder = 61454;
    static constexpr int kNoShortName = 63200;
    static constexpr int kCannotDelete = 63201;
    static constexpr int kWriteProtected = 63210;
    static constexpr int kDriveRemoved = 63211;
    static constexpr int kIoError = 63212;
};
