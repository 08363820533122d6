/*
 * Gives text ids names as compile-time integers and lists the same ids in a table that can be
 * walked. The data stands in two list macros, one for single ids and one for runs of consecutive
 * ids; each takes the name of another macro as X and applies it to its rows. Expanded once with
 * the constant macros they declare the constants, and once more with the entry macros they fill
 * kAll, so a new row reaches both. Notes inside the lists must stay in the block form, since a
 * line comment would swallow the continued rows after it.
 */
#pragma once

// Ids of the program's texts in resources/strings/*.tsv: every message box, caption, label
// and fixed name that the code looks up by id is named here, so that an id is written once
// and a test can check that each one has a text.
//
// The list is a macro so that the constants and the table the test walks cannot drift apart.
#define QVX2_MESSAGE_IDS(X)                                                                          \
    /* Titles and captions */                                                                        \
    X(kFrameTitle, 128)               /* the main window's title */                                  \
    X(kCaption, 1031)                 /* every box's caption */                                      \
    X(kAppTitle, 57344)                                                                              \
    X(kFileBrowserTitle, 1063)                                                                       \
    X(kXgaTitle, 1129)                /* aspect appended to window titles */                         \
    X(kWxgaTitle, 1130)                                                                              \
    X(kUntitled, 61443)                                                                              \
    /* Fixed names */                                                                                \
    X(kSettingsKey, 1066)             /* "<organisation>\<application>" */                           \
    X(kSitExt, 1047)                                                                                 \
    X(kRvxExt, 1048)                                                                                 \
    X(kJpsExt, 1049)                                                                                 \
    X(kMpgExt, 1050)                                                                                 \
    X(kPptExt, 1067)                                                                                 \
    X(kPptxExt, 1128)                                                                                \
    X(kSoundFileFilter, 61450)                                                                       \
    X(kScenarioFileFilter, 61451)                                                                    \
    X(kChooseFolderTitle, 1073)                                                                      \
    /* Files and folders */                                                                          \
    X(kReplaceQuestion, 1000)         /* "%s already exists; replace it?" */                         \
    X(kCannotMakeFolder, 1004)                                                                       \
    X(kCannotCreateFile, 1006)                                                                       \
    X(kCannotOpenRvx, 1007)                                                                          \
    X(kBrokenRvx, 1008)                                                                              \
    X(kBrokenFile, 1010)              /* not a scenario file, or broken (animation scenarios) */     \
    X(kCannotOpenFile, 1034)                                                                         \
    X(kFileTransferFailed, 1035)                                                                     \
    X(kImageFailed, 1037)                                                                            \
    X(kCannotOpenScenario, 1046)                                                                     \
    X(kBrokenScenario, 1061)                                                                         \
    X(kWrongVersion, 1062)                                                                           \
    X(kSaveChanges, 61699)                                                                           \
    X(kNotRegularFile, 63220)         /* "%s" is no regular file */                                  \
    X(kLinkRefused, 63221)            /* "%s" is a link */                                           \
    X(kFileTooLarge, 63222)                                                                          \
    X(kOtherVolume, 63223)            /* "%s" lies on another file system */                         \
    X(kBrokenResourceFile, 63224)                                                                    \
    X(kNoTempFolder, 63225)                                                                          \
    X(kCannotDragName, 63226)         /* "%s": a file whose name a drag cannot carry */              \
    /* Editing */                                                                                    \
    X(kChooseOtherName, 1013)                                                                        \
    X(kFullList, 1019)                /* at most 999 cells */                                        \
    X(kNoScenarioName, 1043)                                                                         \
    X(kNotWavFile, 1052)                                                                             \
    X(kDataLoss, 1068)                                                                               \
    X(kPasteFailed, 1070)                                                                            \
    X(kAnimationOtherAspect, 63350)   /* an animation cell pasted across XGA and WXGA */            \
    X(kWxgaQuestion, 1131)                                                                           \
    X(kPrintFailed, 61702)                                                                           \
    X(kHelpFailed, 61703)                                                                            \
    X(kNotInteger, 61712)                                                                            \
    X(kOutOfRange, 61714)             /* "%1 to %2" */                                               \
    X(kShowPrompt, 1029)              /* the show and hide commands' prompts and texts */            \
    X(kHidePrompt, 1030)                                                                             \
    X(kShowText, 1058)                                                                               \
    X(kHideText, 1059)                                                                               \
    /* Presentations */                                                                              \
    X(kPptFailed, 1005)                                                                              \
    X(kImportFailed, 1060)                                                                           \
    X(kPptxFailed, 1126)                                                                             \
    X(kPptxRefused, 1127)                                                                            \
    X(kOfficeMissing, 1132)           /* "%1": the missing programs */                             \
    /* Printing */                                                                                   \
    X(kPageText, 1038)                                                                               \
    X(kPrintFace, 1039)                                                                              \
    /* File browser */                                                                               \
    X(kDriveNotReady, 1053)           /* "%c:\" stands for the drive */                              \
    X(kFolderInfoFailed, 1054)                                                                       \
    X(kTooManyToCopy, 1055)                                                                          \
    /* Delivery */                                                                                   \
    X(kDeleteQuestion, 1001)                                                                         \
    X(kEditAutorunQuestion, 1015)                                                                    \
    X(kTransferFailed, 1016)                                                                         \
    X(kTransferQuestion, 1018)                                                                       \
    X(kTooManyScenarios, 1044)                                                                       \
    X(kScenarioIncomplete, 1069)                                                                     \
    X(kAlreadyListed, 61447)                                                                         \
    X(kDiskFull, 61448)                                                                              \
    X(kCannotCopy, 61449)                                                                            \
    X(kPathTooDeep, 61452)                                                                           \
    X(kChooseDestination, 61453)                                                                     \
    X(kChooseDeleteFolder, 61454)                                                                    \
    X(kNoShortName, 63200)                                                                           \
    X(kCannotDelete, 63201)                                                                          \
    X(kWriteProtected, 63210)                                                                        \
    X(kDriveRemoved, 63211)                                                                          \
    X(kIoError, 63212)                                                                               \
    /* Dialog texts */                                                                               \
    X(kPropertiesTitle, 63300)                                                                       \
    X(kScenarioNameLabel, 63301)                                                                     \
    X(kWorkingFolderLabel, 63302)                                                                    \
    X(kBrowseButton, 63303)                                                                          \
    X(kMusicCheck, 63304)                                                                            \
    X(kOutputGroup, 63305)                                                                           \
    X(kChooseProjector, 63306)                                                                       \
    X(kXgaRadio, 63307)                                                                              \
    X(kWxgaRadio, 63308)                                                                             \
    X(kBackgroundGroup, 63309)                                                                       \
    X(kColorLabel, 63310)                                                                            \
    X(kQualityGroup, 63311)                                                                          \
    X(kBestQuality, 63312)                                                                           \
    X(kHighQuality, 63313)                                                                           \
    X(kStandardQuality, 63314)                                                                       \
    X(kBestQualitySize, 63315)                                                                       \
    X(kHighQualitySize, 63316)                                                                       \
    X(kStandardQualitySize, 63317)                                                                   \
    X(kAboutTitle, 63318)                                                                            \
    X(kRecentFiles, 63319)                                                                           \
    X(kFolderListLabel, 63320)                                                                       \
    X(kCopyItem, 63321)                                                                              \
    X(kThumbnailGroup, 63322)                                                                        \
    X(kCellInfoGroup, 63323)                                                                         \
    X(kReferencedFileLabel, 63324)                                                                   \
    X(kTimingGroup, 63325)                                                                           \
    X(kManualRadio, 63326)                                                                           \
    X(kAutoRadio, 63327)                                                                             \
    X(kSecondsLabel, 63328)                                                                          \
    X(kAnimationGroup, 63329)                                                                        \
    X(kEffectLabel, 63330)                                                                           \
    X(kDirectionLabel, 63331)                                                                        \
    X(kCancelButton, 63332)                                                                          \
    X(kSaveAsTitle, 63333)                                                                           \
    X(kNewScenarioNameLabel, 63334)                                                                  \
    X(kNewWorkingFolderLabel, 63335)                                                                 \
    X(kCurrentScenarioName, 63336)                                                                   \
    X(kCurrentWorkingFolder, 63337)                                                                  \
    /* Delivery dialog texts */                                                                      \
    X(kPreviewTitle, 63400)                                                                          \
    X(kAutorunEditTitle, 63401)                                                                      \
    X(kRepeatCheck, 63402)                                                                           \
    X(kDriveLabel, 63403)                                                                            \
    X(kScenarioListLabel, 63404)                                                                     \
    X(kAutorunListLabel, 63405)                                                                      \
    X(kPleaseWait, 63406)                                                                            \
    X(kTransferProgressTitle, 63407)                                                                 \
    X(kTransferStarting, 63408)                                                                      \
    X(kTransferDestTitle, 63409)                                                                     \
    X(kChooseDestinationLabel, 63410)                                                                \
    X(kDeleteTitle, 63411)

// Texts picked by position: the first id and how many follow it.
#define QVX2_MESSAGE_ID_RANGES(X)                                                                    \
    X(kFirstFileType, 1020, 4)        /* BMP, JPEG, MPEG, PPT by media type */                       \
    X(kFirstFileListHeading, 1025, 4) /* the file browser's columns */                               \
    X(kFirstCellHeading, 1040, 3)     /* the cell list's columns */                                  \
    X(kFirstFileFilter, 1105, 5)      /* the file browser's type filter */

namespace MessageId {

// Makes one constant from a row: X(kCaption, 1031) becomes an inline constexpr int named kCaption
// with the value 1031. The semicolon belongs to the macro because the rows of the list are
// separated by blanks only. Being constant expressions, the names can serve as case labels and
// array sizes, and `inline` makes each one a single entity across all sources that include the
// header. A name used in two rows stops the build as a redefinition, but two names with the same
// id compile, so uniqueness of the numbers has to be checked elsewhere.
#define QVX2_MESSAGE_ID_CONSTANT(name, id) inline constexpr int name = id;
// Makes two constants from a row: X(kFirstFileType, 1020, 4) gives kFirstFileType = 1020 and, by
// pasting the suffix on, kFirstFileTypeCount = 4. The third value is a number of ids and not the
// last id, so position p has the id first + p for p from 0 to count - 1, here 1020 to 1023. Before
// raising a count, look at the single ids: kFirstFileListHeading covers 1025 to 1028 and
// kShowPrompt is 1029, and kFirstCellHeading covers 1040 to 1042 with kNoScenarioName at 1043, so
// one more position would run into another text.
#define QVX2_MESSAGE_ID_RANGE_CONSTANT(name, id, count)                                             \
    inline constexpr int name = id;                                                                  \
    inline constexpr int name##Count = count;
// The rows turn into declarations here and not where the lists are defined, so the helper macros
// must exist before these two lines and may be undefined only after them. A helper is passed by
// its bare name; without parentheses it is not expanded until the list puts it in front of a row's
// arguments. Standing inside the namespace, the expansion yields names such as
// MessageId::kCaption. The list macros themselves know no namespace and remain defined for whoever
// includes the header, which is why they carry a long prefix-style name, while the helpers are
// removed again.
QVX2_MESSAGE_IDS(QVX2_MESSAGE_ID_CONSTANT)
QVX2_MESSAGE_ID_RANGES(QVX2_MESSAGE_ID_RANGE_CONSTANT)
#undef QVX2_MESSAGE_ID_CONSTANT
#undef QVX2_MESSAGE_ID_RANGE_CONSTANT

struct Entry
{
    // The constant's own name as written in the list, for example "kCaption" without the
    // namespace; it is not the text shown to the user. It points to a string literal, so it stays
    // valid for the whole run and must not be freed. For a run of ids it is the name of the first
    // one, without a position, so a message about a later id has to add the offset itself.
    const char *name;
    // The row's id, or the first id when the row stands for a run. An entry covers the ids from
    // `id` to `id + count - 1`, so comparing a number with this field alone would miss the later
    // positions: 1022 belongs to the entry whose id is 1020.
    int id;
    // How many consecutive ids the entry covers: 1 for a row of the single list, the row's third
    // value for a run. It must be at least 1, or a loop over the entry's ids would pass it by
    // without looking at anything.
    int count;
};

// Makes one table element from a single id: X(kCaption, 1031) becomes Entry{"kCaption", 1031, 1}
// and a comma. The # operator turns the name into a string as it is spelled, so the string follows
// when a constant is renamed. The values are given by position in the order of Entry's fields;
// exchanging `id` and `count` in the struct would still compile and silently swap them. The fixed
// count of 1 lets one loop handle single ids and runs alike.
#define QVX2_MESSAGE_ID_ENTRY(name, id) Entry{#name, id, 1},
// A run stays one element and is not spread over its ids: X(kFirstCellHeading, 1040, 3) becomes
// Entry{"kFirstCellHeading", 1040, 3}, which stands for 1040, 1041 and 1042. The name with the
// Count suffix gets no element, since it is a quantity and no id.
#define QVX2_MESSAGE_ID_RANGE_ENTRY(name, id, count) Entry{#name, id, count},
// The single ids come first and the runs after them, both in list order and not sorted by number:
// the table begins with 128, 1031, 57344, 1063. A search must therefore go through it from the
// front; a binary search would miss entries. The size is deduced from the rows and counts entries,
// not ids: the four runs add four elements but cover 4 + 4 + 3 + 5 = 16 ids, so checking every
// text takes an inner loop from 0 to count - 1. The comma that ends each element also joins the
// two lists, and the one after the last element is allowed in an initializer.
inline constexpr Entry kAll[] = {
    QVX2_MESSAGE_IDS(QVX2_MESSAGE_ID_ENTRY) QVX2_MESSAGE_ID_RANGES(QVX2_MESSAGE_ID_RANGE_ENTRY)};
#undef QVX2_MESSAGE_ID_ENTRY
#undef QVX2_MESSAGE_ID_RANGE_ENTRY

} // namespace MessageId
