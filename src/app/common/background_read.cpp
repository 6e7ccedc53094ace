#include "app/common/background_read.h"

#include <QThreadPool>

namespace lumetra::app {

QThreadPool& FileReadPool() {
    // Deliberately never destroyed: QThreadPool's destructor waits for its workers, and a read blocked on a
    // pipe or a dead mount would then hang the program's exit.
    static QThreadPool* const pool = [] {
        auto* p = new QThreadPool;
        // A few blocked reads leave room for the next ones.
        p->setMaxThreadCount(4);
        return p;
    }();
    return *pool;
}

}  // namespace lumetra::app
