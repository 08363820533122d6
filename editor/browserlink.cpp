/*
 * Connects the file browser and the scenario cell lists through callbacks. Install gives the
 * browser a target that looks up the active cell view at each use, and a sink that fills the main
 * window's edit clipboard. WireCapture gives a cell list's drop handler its hooks for
 * presentations, slides and transfers. Lists are wired at Install, when their window is activated
 * and after the window list changes; a list already wired is skipped.
 */
#include "browserlink.h"

#include "capturecalls.h"
#include "cellinserttarget.h"
#include "cellviewdnd.h"
#include "childframe.h"
#include "documentmanager.h"
#include "filebrowsdlg.h"
#include "mainframe.h"
#include "qvx2app.h"
#include "qvx2view.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTimer>

namespace {

// The active scenario's cell list, looked up at each use.
class ActiveViewTarget : public CellInsertTarget
{
public:
    explicit ActiveViewTarget(CMainFrame *frame) : m_frame(frame) {}

    CQVX2View *view() const { return m_frame ? m_frame->GetActiveCellView() : nullptr; }
    bool CanInsertCell() const override { return view() && view()->CanInsertCell(); }
    int InsertFileAsCell(int row, const QString &path, bool undoable) override
    {
        // With no active view the answer is -1, the same value as a failed insertion, so a caller
        // needs only one check.
        return view() ? view()->InsertFileAsCell(row, path, undoable) : -1;
    }
    int GetJpegGrade() const override { return view() ? view()->GetJpegGrade() : 20; }
    int GetAspect() const override { return view() ? view()->GetAspect() : 0; }

private:
    QPointer<CMainFrame> m_frame;
};

// The presentation work of a cell list's drops goes to the capture and the browser's preview.
void WireCapture(CCellViewDnd *dnd, CMainFrame *frame)
{
    // A set insertPresentation marks the list as already wired, so it has to be assigned together
    // with the other hooks.
    if (!dnd || dnd->insertPresentation)
        return;
    QPointer<CMainFrame> main(frame);
    dnd->insertPresentation = [](CQVX2View *view, const QString &path, int row) {
        return view->InsertPresentation(path, row);
    };
    dnd->exportSlide = [main](CQVX2View *view, int index) -> QString {
        auto *bar = main ? qobject_cast<CFileBrowsDlg *>(main->GetFileBrowser()) : nullptr;
        if (!bar)
            return QString();
        const int result = CCaptureCalls::instance().ExportOneSlide(
            bar->PreviewPath(), CFileBrowsDlg::ThumbFolder(), index, view->GetJpegGrade(), view->GetAspect());
        // Result 1 becomes an empty path, which a drop of slides takes as cancelled and stops at.
        return result == 1 ? QString() : CFileBrowsDlg::ExportedSlidePath(index);
    };
    dnd->transferScenario = [](CQVX2View *view) { view->TransferScenario(); };
}

} // namespace

CFileBrowsDlg *CBrowserLink::Install(CMainFrame *frame)
{
    auto *bar = new CFileBrowsDlg(frame);
    bar->SetPresentationCapture(&CCaptureCalls::instance());
    frame->setPresentationCheck(&CQVX2App::CanConvertPresentation);
    bar->InitControls();
    auto target = std::make_shared<ActiveViewTarget>(frame);
    // The callback shares ownership of the target and so keeps it alive; null means that no cell
    // list is active.
    bar->activeTarget = [target]() -> CellInsertTarget * { return target->view() ? target.get() : nullptr; };
    bar->editClipboardSink = [frame](const CScenarioHeader &header, const QList<CCellRecord> &records) {
        frame->m_hdrClip = header;
        // Restarting the count makes the new records replace the old ones. The storage is not
        // grown here: with room for 999, a 1000th record is left out.
        frame->m_nClipCount = 0;
        for (const CCellRecord &record : records) {
            if (frame->m_nClipCount >= int(frame->m_cellsClip.size()))
                break;
            frame->m_cellsClip[frame->m_nClipCount++] = record;
        }
        frame->requestUpdate();
    };
    frame->setFileBrowser(bar, [bar] { return bar->IsBusy(); });
    // A scenario window is taken when it becomes active; the list of windows is read only
    // from the event loop, never while a window is being torn down.
    QObject::connect(frame->mdiArea(), &QMdiArea::subWindowActivated, frame, [frame](QMdiSubWindow *window) {
        // Qt also emits this signal with a null window when none is active; the cast then gives
        // null and nothing is wired.
        if (auto *child = qobject_cast<CChildFrame *>(window))
            WireCapture(CCellViewDnd::Attach(child->GetCellView()), frame);
    });
    if (DocumentManager *documents = frame->documents()) {
        QObject::connect(documents, &DocumentManager::windowsChanged, frame,
                         [frame] { QTimer::singleShot(0, frame, [frame] { AttachCellViews(frame); }); });
    }
    // The connections above only catch later changes, so windows already open are wired here.
    AttachCellViews(frame);
    return bar;
}

void CBrowserLink::AttachCellViews(CMainFrame *frame)
{
    for (CChildFrame *child : frame->childFrames()) {
        if (CQVX2View *view = child->GetCellView())
            WireCapture(CCellViewDnd::Attach(view), frame);
    }
}
