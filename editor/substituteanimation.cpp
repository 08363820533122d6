#include "substituteanimation.h"

#include <QSettings>
#include <QVariant>

namespace {
const char *const kKey = "CapSettings/SubstituteAnimation";
}

const QList<SubstituteAnimation::Choice> &SubstituteAnimation::choices()
{
    static const QList<Choice> table{
        {32821, 257}, // カット
        {32822, 1537}, // ディゾルブ
        {32824, 3331}, // スライドイン：左へ
        {32825, 3329}, // スライドイン：右へ
        {32826, 3332}, // スライドイン：上へ
        {32827, 3330}, // スライドイン：下へ
        {32828, 3334}, // スライドイン：左下へ
        {32829, 3336}, // スライドイン：左上へ
        {32831, 3333}, // スライドイン：右下へ
        {32830, 3335}, // スライドイン：右上へ
        {32840, 3074}, // ボックスワイプイン
        {32841, 3073}, // ボックスワイプアウト
        {32842, 2817}, // ワイプ：左へ
        {32843, 2819}, // ワイプ：右へ
        {32844, 2818}, // ワイプ：上へ
        {32845, 2820}, // ワイプ：下へ
        {32846, 3586}, // スプリットワイプイン：縦
        {32847, 3588}, // スプリットワイプイン：横
        {32848, 3585}, // スプリットワイプアウト：縦
        {32849, 3587}, // スプリットワイプアウト：横
        {32850, 769}, // ブラインド：縦
        {32851, 770}, // ブラインド：横
        {32852, 1026}, // チェッカーワイプ：縦
        {32853, 1025}, // チェッカーワイプ：横
        {32854, 2306}, // ランダムストライプ：縦
        {32855, 2305}, // ランダムストライプ：横
        {32856, 2567}, // ストリップ：横に左下へ
        {32857, 2565}, // ストリップ：横に左上へ
        {32858, 2568}, // ストリップ：横に右下へ
        {32859, 2566}, // ストリップ：横に右上へ
        {32860, 3343}, // クロール：左へ
        {32861, 3341}, // クロール：右へ
        {32863, 3344}, // クロール：上へ
        {32862, 3342}, // クロール：下へ
        {32864, 3339}, // ピーク：左へ
        {32865, 3337}, // ピーク：右へ
        {32867, 3338}, // ピーク：上へ
        {32866, 3340}, // ピーク：下へ
        {32868, 3357}, // スパイラル
        {32869, 3351}, // ストレッチ：中心から
        {32870, 3354}, // ストレッチ：左へ
        {32871, 3352}, // ストレッチ：右へ
        {32873, 3355}, // ストレッチ：上へ
        {32872, 3353}, // ストレッチ：下へ
        {32875, 3345}, // ズーム：イン
        {32877, 3346}, // ズーム：イン（少し）
        {32876, 3349}, // ズーム：イン（中心から）
        {32878, 3347}, // ズーム：アウト
        {32880, 3348}, // ズーム：アウト(少し) 
        {32879, 3350}, // ズーム：アウト（中心から）
        {32874, 3356}, // ターン
        {32881, 513}, // ランダム
    };
    return table;
}

bool SubstituteAnimation::effectOf(int command, quint32 *entryEffect)
{
    for (const Choice &choice : choices()) {
        if (choice.command == command) {
            if (entryEffect)
                *entryEffect = choice.entryEffect;
            return true;
        }
    }
    return false;
}

quint32 SubstituteAnimation::Read()
{
    QSettings settings;
    const QVariant stored = settings.value(QLatin1String(kKey));
    bool ok = false;
    const qulonglong value = stored.toULongLong(&ok);
    if (!stored.isValid() || !ok || value > 0xFFFFFFFFull) {
        Write(kDefault);
        return kDefault;
    }
    return quint32(value);
}

void SubstituteAnimation::Write(quint32 entryEffect)
{
    QSettings settings;
    settings.setValue(QLatin1String(kKey), entryEffect);
    settings.sync();
}
