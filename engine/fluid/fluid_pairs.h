// The per-pair arithmetic of the liquid's neighbour loops, as flat passes over every pair.
//
// Each pass works on values no other pair of the same pass changes, so it runs four pairs
// at a time where the processor allows, with the same operations in the same order as one
// pair at a time: the same bits either way. The sums over each particle's pairs stay with
// the solver, in pair order.
#pragma once
#include <vector>

#include "engine/core/math.h"

namespace bf {

struct FluidPair {
  int i, j;  // j > i; pairs come ordered by i
};

// What one relaxation pass measures of each pair: how close (q = distance / reach, 1 when
// out of reach), which way (i towards j), its share of the density and near density
// (w^2, w^3 with w = 1 - q, zero out of reach) and, in the first pass, how far it may be
// pushed apart (room).
struct PairMeasures {
  float* q;
  float* dirX;
  float* dirY;
  Vec2* share;  // (w^2, w^3)
  float* room;  // written only when measuring for the first pass
};

struct RoomTerms {
  float boost;  // pressure's most extra parting speed over the substep (m/s)
  float share;  // of a parting speed, the distance each particle of a pair may move
};

void MeasurePairs(const FluidPair* pairs, int count, const Vec2* x, const Vec2* v, float invReach, bool first,
                  RoomTerms room, PairMeasures out);

// Each particle's density and near density (x, y of dens, zero to start): the shares of
// its pairs, added in pair order.
void AddDensities(const int* runStart, int n, const FluidPair* pairs, const Vec2* share, Vec2* dens);

// The pressure push of each pair in reach (half of it moves each particle), from the
// particles' pressure terms (x: pressure, y: near pressure); push means nothing for pairs
// out of reach.
void PairPushes(const FluidPair* pairs, int count, const float* q, const float* dirX, const float* dirY,
                const float* room, const Vec2* press, float reach, float maxPush, Vec2* push);

// Moves the particles of every pair in reach apart by its push, in pair order.
void ApplyPushes(const int* runStart, int n, const FluidPair* pairs, const float* q, const Vec2* push, Vec2* x);

struct ViscosityTerms {
  float pull;       // share of the velocity difference a pair smooths away (at q = 0); 0: none
  float lin, quad;  // linear and quadratic damping of an approach
};

// Viscosity in the pairs' order: each pair first smooths the two velocities, then damps
// their approach along the pair (never reversing it). rel keeps the fastest approach or
// parting each particle saw. Each pair sees the velocities the pairs before it left, so
// the pairs in reach are put in waves (ScheduleWaves): a pair's wave comes after the
// waves of every earlier pair that shares a particle with it, no particle appears twice
// in a wave, and each particle meets its pairs in their order. The pairs of a wave are
// then worked four at a time, with the same operations as one at a time: the same bits.
struct PairWaves {
  std::vector<int> first;  // per wave: its first pair, or -1
  std::vector<int> next;   // per pair: the next pair of its wave, or -1
  std::vector<int> last;   // scratch: per particle, the waves its pairs have reached
};

// runStart[i]..runStart[i + 1] are the pairs of particle i (pairs[k].i == i).
void ScheduleWaves(const int* runStart, int n, const FluidPair* pairs, const float* q, PairWaves& waves);

void ViscosityWaves(const PairWaves& waves, const FluidPair* pairs, const float* q, const float* dirX,
                    const float* dirY, ViscosityTerms terms, Vec2* v, float* rel);

}  // namespace bf
