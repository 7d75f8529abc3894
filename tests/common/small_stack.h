// Runs a test's body on a thread of its own with a stack of a given size, for the tests that show a walk
// does not depend on the stack's depth: a hierarchy many times deeper than such a stack has room for frames
// of a walk by recursion overflows any such walk, in every build, while it costs little memory.
#pragma once

#include <pthread.h>

#include <cstddef>
#include <functional>

// False when the thread could not be started; the body has then not run.
inline bool RunOnStackOf(size_t bytes, const std::function<void()> &body) {
    pthread_attr_t attributes;
    if (pthread_attr_init(&attributes) != 0) return false;
    bool started = pthread_attr_setstacksize(&attributes, bytes) == 0;
    pthread_t thread;
    auto run = [](void *argument) -> void * {
        (*static_cast<const std::function<void()> *>(argument))();
        return nullptr;
    };
    started = started && pthread_create(&thread, &attributes, run, const_cast<std::function<void()> *>(&body)) == 0;
    pthread_attr_destroy(&attributes);
    if (started) pthread_join(thread, nullptr);
    return started;
}

// A stack of one mebibyte: no walk that keeps its way down in memory of its own comes near it, and a
// hierarchy of a hundred thousand levels needs well over ten times as much for a walk by recursion.
inline constexpr size_t kSmallStackBytes = size_t{1} << 20;
