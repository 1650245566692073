// The audio thread must never touch the heap or take a lock. This program replaces malloc and
// its relatives, operator new and delete, and pthread's lock calls with counting wrappers, and
// counts what the watched thread calls while processBlock runs: for every oversampling choice and
// colour, at every block size up to the prepared one, right after a change of either, bypassed or
// not, and with the oversampling choice changed on the audio thread itself, as VST3 and LV2 hosts
// deliver automation.

#include "ChainSettings.h"
#include "Parameters.h"
#include "PinkNoise.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <pthread.h>

#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <new>

extern "C"
{
    void* __libc_malloc (size_t);
    void* __libc_calloc (size_t, size_t);
    void* __libc_realloc (void*, size_t);
    void* __libc_memalign (size_t, size_t);
    void __libc_free (void*);
}

namespace
{
    // Constant-initialised, so reading them inside malloc allocates nothing itself.
    thread_local bool watching = false;
    thread_local int heapCalls = 0;
    thread_local int lockCalls = 0;

    void noteHeapCall() noexcept { heapCalls += watching ? 1 : 0; }
    void noteLockCall() noexcept { lockCalls += watching ? 1 : 0; }

    template <typename Function>
    Function nextDefinition (const char* name)
    {
        return reinterpret_cast<Function> (dlsym (RTLD_NEXT, name));
    }

    struct Calls
    {
        int heap = 0, locks = 0;
    };

    // Runs work on this thread with the counters on.
    template <typename Work>
    Calls callsDuring (Work&& work)
    {
        heapCalls = lockCalls = 0;
        watching = true;
        work();
        watching = false;
        return { heapCalls, lockCalls };
    }
}

// The heap: every other allocation function of the C and C++ libraries ends in one of these.
extern "C"
{
    void* malloc (size_t size) { noteHeapCall(); return __libc_malloc (size); }
    void* calloc (size_t count, size_t size) { noteHeapCall(); return __libc_calloc (count, size); }
    void* realloc (void* pointer, size_t size) { noteHeapCall(); return __libc_realloc (pointer, size); }
    void* memalign (size_t alignment, size_t size) { noteHeapCall(); return __libc_memalign (alignment, size); }
    void* aligned_alloc (size_t alignment, size_t size) { noteHeapCall(); return __libc_memalign (alignment, size); }

    int posix_memalign (void** result, size_t alignment, size_t size)
    {
        noteHeapCall();
        *result = __libc_memalign (alignment, size);
        return *result != nullptr ? 0 : ENOMEM;
    }

    void free (void* pointer)
    {
        if (pointer != nullptr)
            noteHeapCall();

        __libc_free (pointer);
    }
}

// operator new and delete, replaced here as well so that none bypasses the counted functions above.
void* operator new (size_t size)
{
    if (auto* pointer = std::malloc (size > 0 ? size : 1))
        return pointer;

    throw std::bad_alloc();
}

void* operator new[] (size_t size) { return operator new (size); }
void operator delete (void* pointer) noexcept { std::free (pointer); }
void operator delete[] (void* pointer) noexcept { std::free (pointer); }
void operator delete (void* pointer, size_t) noexcept { std::free (pointer); }
void operator delete[] (void* pointer, size_t) noexcept { std::free (pointer); }

// Locks: counted, then passed on to the next definitions after this program's.
namespace
{
    struct RealLocks
    {
        int (*mutexLock) (pthread_mutex_t*) = nextDefinition<int (*) (pthread_mutex_t*)> ("pthread_mutex_lock");
        int (*mutexTryLock) (pthread_mutex_t*) = nextDefinition<int (*) (pthread_mutex_t*)> ("pthread_mutex_trylock");
        int (*readLock) (pthread_rwlock_t*) = nextDefinition<int (*) (pthread_rwlock_t*)> ("pthread_rwlock_rdlock");
        int (*writeLock) (pthread_rwlock_t*) = nextDefinition<int (*) (pthread_rwlock_t*)> ("pthread_rwlock_wrlock");
    };

    const RealLocks& realLocks()
    {
        static const RealLocks locks;
        return locks;
    }
}

extern "C"
{
    int pthread_mutex_lock (pthread_mutex_t* mutex)   { noteLockCall(); return realLocks().mutexLock (mutex); }
    int pthread_mutex_trylock (pthread_mutex_t* mutex) { noteLockCall(); return realLocks().mutexTryLock (mutex); }
    int pthread_rwlock_rdlock (pthread_rwlock_t* lock) { noteLockCall(); return realLocks().readLock (lock); }
    int pthread_rwlock_wrlock (pthread_rwlock_t* lock) { noteLockCall(); return realLocks().writeLock (lock); }
}

TEST (AudioThread, CountersSeeAllocationsAndLocks)
{
    std::mutex mutex;

    const auto calls = callsDuring ([&]
    {
        delete new int (1);
        std::free (std::malloc (16));
        const std::lock_guard<std::mutex> lock (mutex);
    });

    EXPECT_EQ (calls.heap, 4);
    EXPECT_EQ (calls.locks, 1);
}

TEST (AudioThread, ProcessBlockNeitherAllocatesNorLocks)
{
    constexpr int preparedSize = 512;
    constexpr int numChannels = 2;

    HalvekAudioProcessor processor;
    processor.prepareToPlay (48000.0, preparedSize);

    const auto noise = makePinkNoise (numChannels, preparedSize, -6.0f, 3);
    juce::AudioBuffer<float> buffer (numChannels, preparedSize);
    juce::MidiBuffer midi;
    ChainSettings settings;
    int faults = 0;

    for (int blockSize = 1; blockSize <= preparedSize; ++blockSize)
    {
        for (int choice = 0; choice < 5; ++choice)
        {
            for (int colour = 0; colour < 4; ++colour)
            {
                // Every change starts a glide or a fade, so their paths run too.
                settings.oversample = static_cast<float> (choice);
                settings.colour = static_cast<float> (colour);
                settings.output = colour % 2 == 0 ? -6.0f : 0.0f;
                settings.drive = blockSize % 2 == 0 ? 12.0f : 3.0f;
                settings.applyTo (processor);

                // The host's bypass switched on and off between blocks.
                for (const auto bypassed : { false, true })
                {
                    buffer.setSize (numChannels, blockSize, false, false, true);

                    for (int channel = 0; channel < numChannels; ++channel)
                        buffer.copyFrom (channel, 0, noise, channel, 0, blockSize);

                    const auto calls = callsDuring ([&]
                    {
                        bypassed ? processor.processBlockBypassed (buffer, midi) : processor.processBlock (buffer, midi);
                    });

                    if ((calls.heap != 0 || calls.locks != 0) && ++faults <= 10)
                        ADD_FAILURE() << calls.heap << " heap and " << calls.locks << " lock calls at oversampling choice "
                                      << choice << ", colour " << colour << ", block size " << blockSize
                                      << (bypassed ? ", bypassed" : "");
                }
            }
        }
    }

    EXPECT_EQ (faults, 0);
}

TEST (AudioThread, AChoiceChangeOnTheAudioThreadNeitherAllocatesNorLocks)
{
    constexpr int blockSize = 256;
    constexpr int numChannels = 2;

    // A message loop exists, as in every host, so the processor's latency report is live.
    const juce::ScopedJuceInitialiser_GUI messageThread;
    HalvekAudioProcessor processor;
    processor.prepareToPlay (48000.0, blockSize);

    const auto noise = makePinkNoise (numChannels, blockSize, -6.0f, 5);
    juce::AudioBuffer<float> buffer (numChannels, blockSize);
    juce::MidiBuffer midi;
    auto& choice = *processor.valueTreeState.getRawParameterValue (oversampleID);

    // JUCE's parameter delivery takes its own listener locks before this point; what follows is
    // what the tree state does next, and everything the processor adds to it.
    for (const auto bypassed : { false, true })
    {
        for (const auto next : { 4, 0, 1, 3, 2, 0 })
        {
            buffer.makeCopyOf (noise, true);

            const auto calls = callsDuring ([&]
            {
                choice.store ((float) next);
                processor.parameterChanged (oversampleID, (float) next);
                bypassed ? processor.processBlockBypassed (buffer, midi) : processor.processBlock (buffer, midi);
            });

            EXPECT_EQ (calls.heap, 0) << "choice " << next << (bypassed ? ", bypassed" : "");
            EXPECT_EQ (calls.locks, 0) << "choice " << next << (bypassed ? ", bypassed" : "");
        }
    }
}
