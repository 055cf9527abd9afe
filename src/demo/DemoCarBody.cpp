#include "DemoCarBody.h"

#include "core/render/MeshBuilder.h"
#include "core/render/MeshRenderer.h"
#include "core/scene/SceneObject.h"

namespace cs {

namespace {

// A box whose top face is smaller than its bottom and shifted along z: the glass house of a car,
// with a raked windscreen and rear window. Flat shaded.
void taperedBox(MeshBuilder& b, const Vec3& bottomSize, const Vec2& topSize, float topShiftZ, float y0) {
    const float bx = bottomSize.x * 0.5f, bz = bottomSize.z * 0.5f;
    const float tx = topSize.x * 0.5f, tz = topSize.y * 0.5f;
    const float y1 = y0 + bottomSize.y;
    const Vec3 c[8] = {{-bx, y0, -bz}, {bx, y0, -bz}, {bx, y0, bz}, {-bx, y0, bz},
                       {-tx, y1, -tz + topShiftZ}, {tx, y1, -tz + topShiftZ}, {tx, y1, tz + topShiftZ}, {-tx, y1, tz + topShiftZ}};
    auto quad = [&](int a, int bb, int cc, int d) {
        const Vec3 n = Vec3::cross(c[bb] - c[a], c[cc] - c[a]).normalized();
        const std::uint32_t i0 = b.addVertex(c[a], n, {0, 0}), i1 = b.addVertex(c[bb], n, {1, 0});
        const std::uint32_t i2 = b.addVertex(c[cc], n, {1, 1}), i3 = b.addVertex(c[d], n, {0, 1});
        b.addQuad(i0, i1, i2, i3);
    };
    quad(0, 4, 5, 1);  // rear window (faces −z)
    quad(2, 6, 7, 3);  // windscreen (faces +z)
    quad(1, 5, 6, 2);  // right side
    quad(3, 7, 4, 0);  // left side
    quad(4, 7, 6, 5);  // top
}

}  // namespace

void DemoCarBody::describe(Fields<DemoCarBody>& f) {
    f.add("length", &DemoCarBody::length);
    f.add("width", &DemoCarBody::width);
    f.add("height", &DemoCarBody::height);
    f.add("groundClearance", &DemoCarBody::groundClearance);
    f.add("brakeLightColor", &DemoCarBody::brakeLightColor);
}

void DemoCarBody::OnCreate() {
    MeshRenderer* r = getComponent<MeshRenderer>();
    if (!r) r = &object().addComponent<MeshRenderer>();
    const float L = length, W = width;
    const float lowerH = (height - groundClearance) * 0.5f;
    const float lowerY = groundClearance + lowerH * 0.5f;
    const float cabinH = height - groundClearance - lowerH - 0.06f;
    MeshBuilder b;

    b.subMesh(Paint);
    b.setTransform(Mat4::translation({0, lowerY, 0}));
    b.roundedBox({W, lowerH, L}, 0.24f, 6);
    // A rear wing on two stands, and the door mirrors.
    b.setTransform(Mat4::translation({0, lowerY + lowerH * 0.5f + 0.2f, -L * 0.5f + 0.28f}) *
                   Mat4::rotation(Quat::euler(-6, 0, 0)));
    b.roundedBox({W * 0.92f, 0.04f, 0.34f}, 0.015f, 2);
    for (float side : {-1.0f, 1.0f}) {
        b.setTransform(Mat4::translation({side * (W * 0.5f + 0.06f), lowerY + lowerH * 0.5f + 0.12f, L * 0.17f}));
        b.roundedBox({0.14f, 0.09f, 0.11f}, 0.03f, 2);
    }
    // The roof: a thin painted cap on the glass house.
    const float cabinY = groundClearance + lowerH - 0.02f;
    const Vec2 top{W * 0.66f, L * 0.26f};
    b.setTransform(Mat4::translation({0, cabinY + cabinH, -L * 0.06f - 0.02f}));
    b.roundedBox({top.x + 0.04f, 0.07f, top.y + 0.08f}, 0.03f, 2);

    b.subMesh(Glass);
    b.setTransform(Mat4::identity());
    taperedBox(b, {W * 0.84f, cabinH, L * 0.5f}, top, -L * 0.06f, cabinY);

    b.subMesh(Trim);
    // Front splitter, rear diffuser, the grille and the side skirts.
    b.setTransform(Mat4::translation({0, groundClearance + 0.04f, L * 0.5f - 0.1f}));
    b.box({W * 0.92f, 0.08f, 0.3f});
    b.setTransform(Mat4::translation({0, groundClearance + 0.06f, -L * 0.5f + 0.08f}));
    b.box({W * 0.8f, 0.12f, 0.2f});
    b.setTransform(Mat4::translation({0, lowerY - 0.02f, L * 0.5f + 0.005f}));
    b.box({W * 0.42f, lowerH * 0.36f, 0.02f});
    for (float side : {-1.0f, 1.0f}) {
        b.setTransform(Mat4::translation({side * (W * 0.5f + 0.005f), groundClearance + 0.07f, 0}));
        b.box({0.03f, 0.1f, L * 0.46f});
        // Wing stands.
        b.setTransform(Mat4::translation({side * W * 0.3f, lowerY + lowerH * 0.5f + 0.09f, -L * 0.5f + 0.3f}));
        b.box({0.05f, 0.2f, 0.14f});
    }

    b.subMesh(BrakeLights);
    for (float side : {-1.0f, 1.0f}) {
        b.setTransform(Mat4::translation({side * W * 0.33f, lowerY + lowerH * 0.22f, -L * 0.5f - 0.005f}));
        b.roundedBox({W * 0.26f, 0.09f, 0.04f}, 0.02f, 2);
    }
    b.subMesh(HeadLights);
    for (float side : {-1.0f, 1.0f}) {
        b.setTransform(Mat4::translation({side * W * 0.34f, lowerY + lowerH * 0.2f, L * 0.5f + 0.005f}));
        b.roundedBox({W * 0.22f, 0.08f, 0.04f}, 0.02f, 2);
    }
    r->mesh = b.build("DemoCarBody");
    if (r->materials.size() < 5) r->materials.resize(5);

    // The brake lights glow through the renderer's own block, as the game's cars switch theirs.
    MaterialPropertyBlock block;
    r->getPropertyBlock(block, BrakeLights);
    block.setColor("_EmissionColor", brakeLightColor);
    r->setPropertyBlock(block, BrakeLights);
}

}  // namespace cs
