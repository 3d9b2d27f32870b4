/*
 * Turns stage definitions into templates, which build object trees when instantiated.
 * LoadStageTemplates moves each loaded StageDef into MakeStageTemplate, whose closure keeps it
 * alive and runs BuildStage on a given root. BuildStage adds the StageControl, then obstacles and
 * goal, then the joints that look obstacles up by name, and last the cup placeholder, the meter
 * marker and the star lines. FillStageCatalogue puts the templates into the ResourceControl, where
 * GameControl finds the stages and meters it instantiates.
 */
#include "game/stage_builder.h"

#include <memory>

#include "data/resource_control.h"
#include "engine/core/game_object.h"
#include "engine/physics/physics.h"
#include "engine/render/sprite.h"
#include "game/distance_joint_solver.h"
#include "game/point_line_handler.h"
#include "game/rope_solver.h"
#include "game/stage_control.h"
#include "game/stage_looks.h"
#include "game/stage_object_setter.h"

namespace bf {

namespace {

constexpr float kMarkerZ = JointRopeSolver::kMarkerZ;
constexpr float kStageHalfWidth = 3.2f;  // lines across the view

// Corners run counter-clockwise from the lower left: a 2.6 by 0.14 box without offset spans (-1.3,
// -0.07) to (1.3, 0.07). Circles do not come through here, as AddShape draws them from their
// radius.
std::vector<Vec2> Outline(const ShapeDef& s) {
  if (s.kind == ShapeKind::Polygon) {
    std::vector<Vec2> pts = s.points;
    for (Vec2& p : pts) p += s.offset;
    return pts;
  }
  Vec2 h = s.size * 0.5f;
  return {s.offset + Vec2{-h.x, -h.y}, s.offset + Vec2{h.x, -h.y}, s.offset + Vec2{h.x, h.y},
          s.offset + Vec2{-h.x, h.y}};
}

void AddCollider(GameObject& go, const ShapeDef& s) {
  Collider2D* c = nullptr;
  switch (s.kind) {
    case ShapeKind::Box: {
      auto* box = go.AddComponent<BoxCollider2D>();
      box->SetSize(s.size);
      c = box;
      break;
    }
    case ShapeKind::Circle: {
      auto* circle = go.AddComponent<CircleCollider2D>();
      circle->SetRadius(s.radius);
      c = circle;
      break;
    }
    case ShapeKind::Polygon: {
      auto* poly = go.AddComponent<PolygonCollider2D>();
      poly->SetPoints(s.points);
      c = poly;
      break;
    }
  }
  // Polygon points went in without the offset because it is applied here for all three kinds.
  // Outline adds it to the drawn points instead, which keeps picture and collider on the same
  // spot.
  c->SetOffset(s.offset);
  c->SetDensity(s.density);
  c->SetFriction(s.friction);
  c->SetBounciness(s.bounciness);
}

StageLookRenderer* AddShape(GameObject& go, const ShapeDef& s, StageLook look, bool breakable) {
  StageLookRenderer* r = AddStageLook(go, look, breakable);
  if (s.kind == ShapeKind::Circle) {
    r->kind = ShapeRenderer::Kind::Circle;
    r->SetCircle(s.offset, s.radius);
  } else {
    r->SetPolygon(Outline(s));
  }
  return r;
}

RigidbodyType2D BodyType(BodyKind k) {
  switch (k) {
    case BodyKind::Kinematic: return RigidbodyType2D::Kinematic;
    case BodyKind::Static: return RigidbodyType2D::Static;
    case BodyKind::Dynamic: break;
  }
  // Dynamic leaves the switch by its break and lands here, so the function returns a value on
  // every path.
  return RigidbodyType2D::Dynamic;
}

LineRenderer* AddLine(GameObject& go, Color color, float width) {
  auto* line = go.AddComponent<LineRenderer>();
  line->SetPositionCount(2);
  line->color = color;
  line->SetWidth(width);
  line->sortingOrder = 2;  // over the obstacles it ties
  return line;
}

GameObject* AddMarker(GameObject& parent, const char* name, Vec2 local) {
  GameObject* m = parent.AddChild(name);
  m->transform.localPosition = local;
  m->transform.z = kMarkerZ;
  return m;
}

// Stage-frame point to the object's own frame (objects sit directly under the root).
Vec2 ToLocal(const GameObject& go, Vec2 stagePoint) {
  // Inverting the object's local matrix undoes its position and rotation: for an unrotated,
  // unscaled object at (1, 2), stage point (3, 2) becomes (2, 0). The position and rotation must
  // therefore be set before this is called.
  return go.transform.LocalMatrix().Inverse().Apply(stagePoint);
}

GameObject* BuildObject(GameObject& root, const StageObjectDef& d) {
  GameObject* go = root.AddChild(d.name);
  go->transform.localPosition = d.position;
  go->transform.localRotation = d.rotation;
  go->transform.z = d.z;
  AddCollider(*go, d.shape);
  StageLookRenderer* look = AddShape(*go, d.shape, d.look, d.flags.Breakable());
  look->floats = d.flags.isFloatingObject;
  look->rises = d.flags.isAntiGravity;
  if (d.HasBody()) {
    // An object may need a body without describing one; it then gets BodyDef's defaults.
    BodyDef b = d.body.value_or(BodyDef{});
    auto* rb = go->AddComponent<Rigidbody2D>();
    rb->SetBodyType(BodyType(b.type));
    rb->SetGravityScale(b.gravityScale);
    rb->SetLinearDamping(b.linearDamping);
    rb->SetAngularDamping(b.angularDamping);
    rb->SetFreezeRotation(b.fixedRotation);
  }
  auto* setter = go->AddComponent<StageObjectSetter>();
  setter->isFixedObject = d.flags.isFixedObject;
  setter->isAntiGravity = d.flags.isAntiGravity;
  setter->isUnbreakable = d.flags.isUnbreakable;
  setter->isFloatingObject = d.flags.isFloatingObject;
  setter->floatingSpeed = d.flags.floatingSpeed;
  setter->isGoal = d.flags.isGoal;
  // Way points come first: the floating routine reads the first two children.
  for (size_t i = 0; i < d.wayPoints.size() && i < 2; ++i)
    go->AddChild(kWayPointNames[i])->transform.localPosition = ToLocal(*go, d.wayPoints[i]);
  return go;
}

void AddRope(GameObject& root, GameObject& go, const RopeDef& r) {
  auto* spring = go.AddComponent<SpringJoint2D>();
  // With no name, or a name not found under the root, the spring stays unconnected.
  // JointRopeSolver::OnCreate then removes the rope and leaves the object a free body.
  if (!r.connectedBody.empty())
    if (GameObject* other = root.Find(r.connectedBody))
      spring->SetConnectedBody(other->GetComponent<Rigidbody2D>());
  spring->SetAnchor(r.anchor);
  spring->SetConnectedAnchor(r.connectedAnchor);
  // Without an authored distance the joint keeps whatever length it has by itself.
  if (r.distance) spring->SetDistance(*r.distance);
  spring->SetFrequency(r.frequency);
  spring->SetDampingRatio(r.dampingRatio);
  auto* solver = go.AddComponent<JointRopeSolver>();
  // The marker sits at the same anchor as the spring. The far marker is left unset here, since the
  // solver's SetUp clones this one onto the connected body.
  solver->myAnchorTrans = AddMarker(go, kRopeAnchorName, r.anchor);
  solver->visibleRope = AddLine(go, kRopeColor, kRopeWidth);
}

void AddDistanceJoint(GameObject& root, GameObject& go, const DistanceJointDef& d) {
  // The fixed end is a static body of the stage, so it moves with the stage (endless runs
  // move whole stages down after building them).
  GameObject* fixed = root.AddChild(go.name + "_FixedPoint");
  fixed->transform.localPosition = d.fixedPoint;
  fixed->transform.z = kMarkerZ;
  auto* pinBody = fixed->AddComponent<Rigidbody2D>();
  pinBody->SetBodyType(RigidbodyType2D::Static);
  auto* pin = fixed->AddComponent<ShapeRenderer>();
  pin->kind = ShapeRenderer::Kind::Circle;
  pin->SetCircle({0, 0}, 0.07f);
  pin->fillColor = kJointLineColor;
  pin->sortingOrder = 3;

  auto* joint = go.AddComponent<DistanceJoint2D>();
  joint->SetConnectedBody(pinBody);
  joint->SetAnchor(d.anchor);
  // The joint ends at the pin's own origin, which is also the centre of the drawn circle.
  joint->SetConnectedAnchor({0, 0});
  if (d.distance) joint->SetDistance(*d.distance);
  joint->SetMaxDistanceOnly(d.maxDistanceOnly);
  auto* solver = go.AddComponent<DistanceJointSolver>();
  solver->myAnchor = AddMarker(go, kJointAnchorName, d.anchor);
  solver->fixedPoint = fixed;
  solver->joint = joint;
  solver->line = AddLine(go, kJointLineColor, kJointLineWidth);
}

void BuildStarLine(GameObject& root, const StarLineDef& s) {
  GameObject* go = root.AddChild("StarLine" + std::to_string(s.number));
  go->transform.localPosition = {0, s.y};
  auto* trigger = go->AddComponent<BoxCollider2D>();
  // The trigger is 6.4 wide, twice the half width, and centred on x 0, where
  // PointLineHandler::OnCreate also puts the line.
  trigger->SetSize({kStageHalfWidth * 2, 0.1f});
  // As a trigger it reports contacts without stopping what falls through it.
  trigger->SetIsTrigger(true);
  auto* handler = go->AddComponent<PointLineHandler>();
  handler->me = go->AddComponent<SpriteRenderer>();
  GameObject* star = go->AddChild("Star");
  star->transform.localPosition = {kStageHalfWidth - 0.4f, 0.3f};
  handler->star = star->AddComponent<SpriteRenderer>();
  handler->starframe = star->AddComponent<SpriteRenderer>();
  GameObject* number = go->AddChild("Number");
  number->transform.localPosition = {kStageHalfWidth - 0.9f, 0.3f};
  auto* text = number->AddComponent<TextMesh>();
  text->characterSize = 0.25f;
  text->anchor = TextAnchor::MiddleCenter;
  handler->number = text;
  // Must follow the assignment of handler->number: SetNumber skips the text when that reference is
  // empty, and would store just the number.
  handler->SetNumber(s.number);
}

void BuildStage(GameObject& root, const StageDef& s) {
  auto* control = root.AddComponent<StageControl>();
  control->stageName = s.stageName;
  control->minWater = s.minWater;
  control->keyEarnAmount = s.keyEarnAmount;
  control->isRewardBoostStage = s.isRewardBoostStage;
  control->star1water = s.star1water;
  control->star2water = s.star2water;
  control->star3water = s.star3water;

  for (const StageObjectDef& d : s.objects) BuildObject(root, d);

  // The goal point is the goal's first child.
  GameObject* goal = BuildObject(root, s.goal);
  goal->AddChild(kGoalPointName)->transform.localPosition = ToLocal(*goal, s.goalPoint);

  // Joints once every body is there to tie to.
  for (const StageObjectDef& d : s.objects) {
    // The name links this pass to the objects built above, so names must differ within a stage:
    // two definitions with one name would both put their joints on the same object.
    GameObject* go = root.Find(d.name);
    if (d.rope) AddRope(root, *go, *d.rope);
    if (d.distanceJoint) AddDistanceJoint(root, *go, *d.distanceJoint);
  }

  // Just an empty object that marks where the cup belongs; no cup is built here.
  root.AddChild(kCupPlaceholderName)->transform.localPosition = s.cupPosition;

  GameObject* meter = root.AddChild(kMeterName);
  BuildMeterMarker(*meter);
  meter->transform.localPosition = s.meterPosition;
  control->altitudeIndicator = meter;

  for (const StarLineDef& line : s.starLines) BuildStarLine(root, line);
}

}  // namespace

Template MakeStageTemplate(StageDef stage) {
  // The definition is shared and const, so copies of the template's function use one StageDef and
  // no instance can change it for the next.
  auto def = std::make_shared<const StageDef>(std::move(stage));
  char name[32];
  // Names count from 1 while the index counts from 0: index 0 gives Stage001, index 41 gives
  // Stage042.
  std::snprintf(name, sizeof name, "Stage%03d", def->index + 1);
  return Template{name, [def](GameObject& root) { BuildStage(root, *def); }};
}

std::vector<Template> LoadStageTemplates(const std::string& dir) {
  std::vector<Template> out;
  // Keeps the order LoadStageFolder returns, and that order matters because GameControl::AddStage
  // picks a stage by its position in the list.
  for (StageDef& s : LoadStageFolder(dir)) out.push_back(MakeStageTemplate(std::move(s)));
  return out;
}

void FillStageCatalogue(ResourceControl& catalogue, const std::string& dir) {
  // Replaces the whole list, so stages from an earlier fill are dropped rather than added to.
  catalogue.stageList = LoadStageTemplates(dir);
  catalogue.ironBar = MakeIronBarTemplate();
  catalogue.altitudeIndicator = MakeMeterMarkerTemplate();
}

// Everything is drawn rightwards from the marker's origin. Endless mode mirrors it with FaceLeft,
// and PlaceMeter then rewrites the text and switches child 0 on at multiples of ten meters, so the
// highlight has to stay the first child.
void BuildMeterMarker(GameObject& root) {
  // The highlight is the first child (the set-up hides it in normal stages).
  GameObject* highlight = root.AddChild("Highlight");
  auto* glow = highlight->AddComponent<ShapeRenderer>();
  glow->SetPolygon({{-0.1f, -0.03f}, {kStageHalfWidth * 2, -0.03f}, {kStageHalfWidth * 2, 0.03f},
                    {-0.1f, 0.03f}});
  glow->fillColor = kMeterHighlightColor;
  glow->sortingOrder = -1;

  auto* tick = root.AddComponent<LineRenderer>();
  // Local points let the tick move with its marker; FaceLeft also skips lines that use world
  // space, so they would not be mirrored.
  tick->useWorldSpace = false;
  tick->SetPositionCount(2);
  tick->SetPosition(0, Vec2{0, 0});
  tick->SetPosition(1, Vec2{0.35f, 0});
  tick->SetWidth(0.03f);
  tick->color = kMeterColor;
  tick->sortingOrder = -1;

  GameObject* label = root.AddChild("Text");
  label->transform.localPosition = {0, 0.05f};
  auto* text = label->AddComponent<TextMesh>();
  text->text = "0m";
  text->characterSize = 0.22f;
  // Text starts at the marker's point and runs right. FaceLeft turns this anchor into LowerRight,
  // making it end there instead.
  text->anchor = TextAnchor::LowerLeft;
  text->color = kMeterColor;
  text->sortingOrder = -1;
}

Template MakeMeterMarkerTemplate() { return Template{kMeterName, BuildMeterMarker}; }

Template MakeIronBarTemplate() {
  return Template{"IronBar", [](GameObject& root) {
                    ShapeDef bar;
                    bar.size = {2.6f, 0.14f};
                    AddCollider(root, bar);
                    // Iron, but a tap breaks it (the cup falls on to the next stage): the crack shows.
                    StageLookRenderer* look = AddShape(root, bar, StageLook::Breakable, true);
                    // Set after AddShape, so the iron colours replace those the breakable look
                    // came with.
                    look->fillColor = kIronBarColor;
                    look->outlineColor = kIronBarEdge;
                    // No Rigidbody2D is added here, unlike in BuildObject for definitions that ask
                    // for one.
                    auto* setter = root.AddComponent<StageObjectSetter>();
                    setter->isFixedObject = true;
                  }};
}

}  // namespace bf
