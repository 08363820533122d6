#pragma once

#include <QDialog>
#include <QEventLoop>
#include <QPointer>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

// Runs one file operation of a dialog on a thread of its own while the dialog keeps
// painting and taking its Cancel: a drive that stops answering blocks the call in the
// kernel for as long as it stalls, and the program must not look hung meanwhile.
//
// `work` must own what it uses (capture by value): when the dialog is cancelled or closed
// first, the call is abandoned, returns nothing, and `work` finishes later on its own with
// its result dropped.
class BackgroundCall
{
public:
    template<typename T>
    static std::optional<T> run(QDialog *owner, std::function<T()> work)
    {
        struct Shared
        {
            std::mutex mutex;
            QPointer<QEventLoop> loop;
            std::optional<T> result;
        };
        auto shared = std::make_shared<Shared>();
        QEventLoop loop;
        shared->loop = &loop;
        const auto stop = QObject::connect(owner, &QDialog::finished, &loop, &QEventLoop::quit);
        std::thread([shared, work = std::move(work)] {
            T value = work();
            const std::lock_guard<std::mutex> lock(shared->mutex);
            shared->result = std::move(value);
            if (shared->loop)
                QMetaObject::invokeMethod(shared->loop, "quit", Qt::QueuedConnection);
        }).detach();
        loop.exec();
        QObject::disconnect(stop);
        const std::lock_guard<std::mutex> lock(shared->mutex);
        shared->loop = nullptr;
        return std::move(shared->result);
    }
};
