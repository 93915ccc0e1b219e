/*
 * Holds one factory for the whole program, without a lock, and asks it for a job by mode.
 */
#include "ProgressJobs.h"

#include <utility>

namespace kelvo::app {

namespace {

ProgressJobFactory& Factory() {
    static ProgressJobFactory factory;
    return factory;
}

}  // namespace

link::JobFunction ProgressJobFor(link::JobMode mode) {
    const ProgressJobFactory& factory = Factory();
    return factory ? factory(mode) : link::JobFunction();
}

void SetProgressJobFactory(ProgressJobFactory factory) { Factory() = std::move(factory); }

// Scopes must end in reverse order of creation, or a factory already replaced would come back.
ScopedProgressJobFactory::ScopedProgressJobFactory(ProgressJobFactory factory)
    : m_previous(std::exchange(Factory(), std::move(factory))) {}

ScopedProgressJobFactory::~ScopedProgressJobFactory() { Factory() = std::move(m_previous); }

}  // namespace kelvo::app
