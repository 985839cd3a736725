#pragma once

/**
 * Tell the processor that the upper halves of its wide vector registers are
 * no longer in use.
 *
 * Some library code returns with them still marked in use (the toolkit's
 * drawing of a text field does). Until they are cleared, every SSE
 * instruction of code built for plain x86-64, ours and ALGLIB's, waits on
 * them: on the processors we measured, a curve's computation then took 1.7
 * times as long after any repaint of the window. Call this before such
 * work; it costs one instruction and does nothing where the processor has
 * no AVX.
 */
void clearUpperVectorState();
