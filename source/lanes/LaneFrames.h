// Lanes: one frame [L, R, 0, 0] or two frames [L0, R0, L1, R1] per register; matches JUCE's AudioBlock layout and JUCE_SNAP_TO_ZERO.
#pragma once

#include <juce_dsp/juce_dsp.h>

#include <cstring>

// Moving audio between JUCE's one-array-per-channel blocks and SIMD registers that hold one frame
// (channel c in lane c) or two frames side by side ([L0, R0, L1, R1]), plus JUCE's snap to zero per
// lane. The lane filters and the half-band stages are built on these; mono leaves the odd lanes zero.
namespace lanes
{
    using Lanes = juce::dsp::SIMDRegister<float>;

    static_assert (Lanes::size() >= 4, "two stereo frames must fit one register");

    // SSE2 has a shuffle for each move; elsewhere (NEON, AVX builds) lane access does the same.
   #if (defined (__SSE2__) || defined (_M_X64)) && ! defined (__AVX2__)
    #define CORVANE_SSE_LANES 1
   #else
    #define CORVANE_SSE_LANES 0
   #endif

    // JUCE_SNAP_TO_ZERO in every lane: anything within 1e-8 of zero, and NaN, becomes +0.
    inline void snapToZero (Lanes& value) noexcept
    {
        const auto limit = Lanes::expand (1.0e-8f);
        value = value & (Lanes::lessThan (value, Lanes::expand (-1.0e-8f)) | Lanes::greaterThan (value, limit));
    }

    // The same bits as a register of lane masks.
    inline Lanes::vMaskType bitsOf (Lanes value) noexcept
    {
        Lanes::vMaskType bits;
        std::memcpy (&bits, &value, sizeof (bits));
        return bits;
    }

    // a + b, and a's NaN where both are NaN. Addition gives the same bits either way round except for
    // which of two NaNs comes out (x86 keeps the first operand's), and the compiler may swap the
    // operands of a + b wherever it inlines it; the kernels use this to keep the order that the build
    // of JUCE's scalar code has. With GCC or Clang on SSE it is one instruction, operands in place.
    inline Lanes addKeepingFirstNaN (Lanes a, Lanes b) noexcept
    {
       #if CORVANE_SSE_LANES && (defined (__GNUC__) || defined (__clang__))
        asm ("addps %1, %0" : "+x" (a.value) : "x" (b.value));
        return a;
       #else
        const auto sum = a + b;
        const auto bothNaN = Lanes::notEqual (a, a) & Lanes::notEqual (b, b);
        return sum ^ (bitsOf (sum ^ bitsOf (a)) & bothNaN);
       #endif
    }

    // a where the mask is set, b elsewhere.
    inline Lanes select (Lanes::vMaskType mask, Lanes a, Lanes b) noexcept
    {
        return b ^ (bitsOf (a ^ bitsOf (b)) & mask);
    }

    // A block's one or two channels, as the frame functions below take them: a mono block's channel
    // stands in both places.
    struct BlockChannels
    {
        explicit BlockChannels (const juce::dsp::AudioBlock<float>& block) noexcept
            : count (block.getNumChannels()),
              pointers { count > 0 ? block.getChannelPointer (0) : nullptr,
                         count > 0 ? block.getChannelPointer (count - 1) : nullptr }
        {
            jassert (count <= 2);
        }

        size_t count;
        float* pointers[2];
    };

    // Frame `index` of the block's channels (one or two), lanes beyond them zero.
    inline Lanes loadFrame (const float* const* channels, size_t numChannels, size_t index) noexcept
    {
       #if CORVANE_SSE_LANES
        const auto left = _mm_load_ss (channels[0] + index);
        return { numChannels > 1 ? _mm_unpacklo_ps (left, _mm_load_ss (channels[1] + index)) : left };
       #else
        auto frame = Lanes::expand (0.0f);
        for (size_t channel = 0; channel < numChannels; ++channel)
            frame.set (channel, channels[channel][index]);
        return frame;
       #endif
    }

    inline void storeFrame (Lanes frame, float* const* channels, size_t numChannels, size_t index) noexcept
    {
       #if CORVANE_SSE_LANES
        _mm_store_ss (channels[0] + index, frame.value);
        if (numChannels > 1)
            _mm_store_ss (channels[1] + index, _mm_shuffle_ps (frame.value, frame.value, _MM_SHUFFLE (1, 1, 1, 1)));
       #else
        for (size_t channel = 0; channel < numChannels; ++channel)
            channels[channel][index] = frame.get (channel);
       #endif
    }

    // Frames `index` and `index + 1` as [L0, R0, L1, R1].
    inline Lanes loadFramePair (const float* const* channels, size_t numChannels, size_t index) noexcept
    {
       #if CORVANE_SSE_LANES
        const auto zero = _mm_setzero_ps();
        const auto left = _mm_loadl_pi (zero, reinterpret_cast<const __m64*> (channels[0] + index));
        const auto right = numChannels > 1 ? _mm_loadl_pi (zero, reinterpret_cast<const __m64*> (channels[1] + index)) : zero;
        return { _mm_unpacklo_ps (left, right) };
       #else
        auto pair = Lanes::expand (0.0f);
        for (size_t channel = 0; channel < numChannels; ++channel)
        {
            pair.set (channel, channels[channel][index]);
            pair.set (channel + 2, channels[channel][index + 1]);
        }
        return pair;
       #endif
    }

    inline void storeFramePair (Lanes pair, float* const* channels, size_t numChannels, size_t index) noexcept
    {
       #if CORVANE_SSE_LANES
        const auto byChannel = _mm_shuffle_ps (pair.value, pair.value, _MM_SHUFFLE (3, 1, 2, 0));
        _mm_storel_pi (reinterpret_cast<__m64*> (channels[0] + index), byChannel);
        if (numChannels > 1)
            _mm_storeh_pi (reinterpret_cast<__m64*> (channels[1] + index), byChannel);
       #else
        for (size_t channel = 0; channel < numChannels; ++channel)
        {
            channels[channel][index] = pair.get (channel);
            channels[channel][index + 1] = pair.get (channel + 2);
        }
       #endif
    }

    // [a0, a1, a0, a1]: the first frame of a pair, twice.
    inline Lanes firstFrameTwice (Lanes a) noexcept
    {
       #if CORVANE_SSE_LANES
        return { _mm_movelh_ps (a.value, a.value) };
       #else
        a.set (2, a.get (0));
        a.set (3, a.get (1));
        return a;
       #endif
    }

    // [a2, a3, a2, a3]: the second frame of a pair, twice.
    inline Lanes secondFrameTwice (Lanes a) noexcept
    {
       #if CORVANE_SSE_LANES
        return { _mm_movehl_ps (a.value, a.value) };
       #else
        a.set (0, a.get (2));
        a.set (1, a.get (3));
        return a;
       #endif
    }

    // [a0, a1, b0, b1]: two frames made a pair.
    inline Lanes pairOf (Lanes a, Lanes b) noexcept
    {
       #if CORVANE_SSE_LANES
        return { _mm_movelh_ps (a.value, b.value) };
       #else
        a.set (2, b.get (0));
        a.set (3, b.get (1));
        return a;
       #endif
    }

    // [a2, a3, b0, b1]: the second frame of one pair with the first of another.
    inline Lanes secondOfFirstOf (Lanes a, Lanes b) noexcept
    {
       #if CORVANE_SSE_LANES
        return { _mm_shuffle_ps (a.value, b.value, _MM_SHUFFLE (1, 0, 3, 2)) };
       #else
        const auto second = secondFrameTwice (a);
        return pairOf (second, b);
       #endif
    }

    // [a0, a1, b2, b3]: the first frame of one pair with the second of another.
    inline Lanes firstOfSecondOf (Lanes a, Lanes b) noexcept
    {
       #if CORVANE_SSE_LANES
        return { _mm_shuffle_ps (a.value, b.value, _MM_SHUFFLE (3, 2, 1, 0)) };
       #else
        a.set (2, b.get (2));
        a.set (3, b.get (3));
        return a;
       #endif
    }
}
