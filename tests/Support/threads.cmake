# Locks, condition variables, semaphores, threads, the thread pool and the
# singleton forms. Like every program marked THREADS, they also run under
# ThreadSanitizer in scripts/test.sh (all, or tsan alone).
ferrow_test(locks_test THREADS locks_test.cpp LIBS Support)
ferrow_test(threads_test THREADS threads_test.cpp LIBS Support)
