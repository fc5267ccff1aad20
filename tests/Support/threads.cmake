# Locks, condition variables, semaphores, threads, the thread pool and the
# singleton forms.
#
# Under ThreadSanitizer, in a build directory of its own (TSan cannot be
# combined with the address sanitizer of FERROW_SANITIZE):
#   cmake -S /work/main -B build/tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
#         -DCMAKE_CXX_FLAGS=-fsanitize=thread -DCMAKE_C_FLAGS=-fsanitize=thread \
#         -DCMAKE_EXE_LINKER_FLAGS=-fsanitize=thread -DFERROW_BUILD_BENCHMARKS=OFF
#   cmake --build build/tsan -j8 --target locks_test threads_test
#   TSAN_OPTIONS=halt_on_error=1 ctest --test-dir build/tsan --output-on-failure -R \
#     '^(CriticalSection|ConditionVariable|RWLock|Semaphore|Thread|ThreadPool|ThreadPoolEvents|ThreadSafeLazy|SingletonWrapper)Test\.'
# The pattern leaves the death tests out: they abort a forked child on purpose.
ferrow_test(locks_test locks_test.cpp LIBS Support)
ferrow_test(threads_test threads_test.cpp LIBS Support)
