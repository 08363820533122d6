#pragma once

#include "messageids.h"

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

    // The delivery code's short names for its ids, which are kept in messageids.h.
    static constexpr int kReplaceQuestion = MessageId::kReplaceQuestion;
    static constexpr int kDeleteQuestion = MessageId::kDeleteQuestion;
    static constexpr int kEditAutorunQuestion = MessageId::kEditAutorunQuestion;
    static constexpr int kTransferFailed = MessageId::kTransferFailed;
    static constexpr int kTransferQuestion = MessageId::kTransferQuestion;
    static constexpr int kCannotOpenFile = MessageId::kCannotOpenFile;
    static constexpr int kTooManyScenarios = MessageId::kTooManyScenarios;
    static constexpr int kDriveNotReady = MessageId::kDriveNotReady;
    static constexpr int kScenarioIncomplete = MessageId::kScenarioIncomplete;
    static constexpr int kAlreadyListed = MessageId::kAlreadyListed;
    static constexpr int kDiskFull = MessageId::kDiskFull;
    static constexpr int kCannotCopy = MessageId::kCannotCopy;
    static constexpr int kPathTooDeep = MessageId::kPathTooDeep;
    static constexpr int kChooseDestination = MessageId::kChooseDestination;
    static constexpr int kChooseDeleteFolder = MessageId::kChooseDeleteFolder;
    static constexpr int kNoShortName = MessageId::kNoShortName;
    static constexpr int kCannotDelete = MessageId::kCannotDelete;
    static constexpr int kWriteProtected = MessageId::kWriteProtected;
    static constexpr int kDriveRemoved = MessageId::kDriveRemoved;
    static constexpr int kIoError = MessageId::kIoError;
};
