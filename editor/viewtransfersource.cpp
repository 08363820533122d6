/*
 * Forwards the transfer flow's requests to the view and its document, keeping only a reference to
 * the view.
 */
#include "viewtransfersource.h"

#include "qvx2view.h"

QString CViewTransferSource::dataFolder() const
{
    return m_view.GetDocument()->m_header.m_strDataFolder;
}

bool CViewTransferSource::saveFirst()
{
    if (!m_view.GetDocument()->IsModified())
        return true;
    return m_view.OnFileSave();
}

void CViewTransferSource::dropMissingFiles()
{
    // Thumbnails still being made must be on disk before the files are checked.
    m_view.WaitForThumbnails();
    m_view.CheckCellFiles();
    m_view.GetDocument()->CheckBackgroundMusic();
}

bool CViewTransferSource::collectReferencedFiles(ReferencedFiles *files)
{
    // The collection must run before the two lists are read; when it fails, the caller's struct is
    // left untouched.
    if (!m_view.CollectReferencedFiles())
        return false;
    files->files = m_view.ReferencedFiles();
    files->folders = m_view.ReferencedFolders();
    return true;
}
