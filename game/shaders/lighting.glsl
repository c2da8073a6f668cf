// Lighting shared by the lit fragment shaders (litsn.fs, litsntp.fs, litsnfluor.fs), which
// include it: the lights block, the surface inputs and the light measure.

// One light of the "Lights" block (std140, 80 bytes).
struct LightData {
    vec4 position;     // world position
    vec4 eyePosition;  // position in the camera's eye space
    vec4 direction;    // world direction of the cone axis
    vec4 color;        // rgb colour, w: radius
    int kind;
    float shaderParam;
    float cosInner;
    float cosOuter;
};

layout(std140, binding = 0) uniform Lights {
    LightData lights[16];
};

uniform int lightsNr;
// Records of the block that cannot reach the drawn mesh (bit i stands for lights[i]), chosen per
// draw from the mesh's bounding box; 0 leaves every light in.
uniform uint unreachedLights;
uniform sampler2D diffuseTexture;
uniform sampler2D specularTexture;
uniform sampler2D normalTexture;

in vec3 worldPosition;
in vec3 eyePosition;
in vec3 eyeNormal;
in vec3 eyeTangent;
in vec2 texCoord;

out vec4 fragColor;

// The specular exponent is 32 (five squarings in shade).

// How much of a light reaches the fragment: cone (smooth step between the outer and inner
// cosines, squared) times the radius falloff (1 - d^2/r^2)^2. Both cosines -1: no cone.
float lightReach(LightData light) {
    // Only the radius squared enters: a negative radius reaches as far as its positive value.
    // Radius 0 would divide by zero; such a light reaches nothing.
    float radiusSquared = light.color.w * light.color.w;
    if (!(radiusSquared > 0.0)) return 0.0;
    vec3 d = worldPosition - light.position.xyz;
    // Squared distance and its inverse root: no square root and no division per component.
    float dist2 = dot(d, d);
    float a = clamp(1.0 - dist2 / radiusSquared, 0.0, 1.0);
    float c = dist2 > 0.0 ? clamp(dot(d, light.direction.xyz) * inversesqrt(dist2), 0.0, 1.0) : 1.0;
    float lo = min(light.cosInner, light.cosOuter);
    float hi = max(light.cosInner, light.cosOuter);
    float s = hi > lo ? smoothstep(lo, hi, c) : step(hi, c);
    return s * s * a * a;
}

// The records this draw has to look at: the block's first "lightsNr", less those the engine
// found unable to reach the mesh.
uint drawLights() {
    return ((1u << uint(clamp(lightsNr, 0, 16))) - 1u) & ~unreachedLights;
}

// The surface normal in eye space, bent by the normal map.
vec3 surfaceNormal() {
    vec3 n = normalize(eyeNormal);
    vec3 t = eyeTangent - n * dot(n, eyeTangent);
    if (dot(t, t) < 1e-10) return n;  // no usable tangent: the plain normal
    t = normalize(t);
    vec3 b = cross(n, t);
    vec3 m = texture(normalTexture, texCoord).xyz * 2.0 - 1.0;
    vec3 bent = mat3(t, b, n) * m;
    return dot(bent, bent) > 1e-10 ? normalize(bent) : n;
}

// Diffuse and specular light from the draw's lights. `spotReach` receives the summed measure of
// the spot lights among them (lights with a cone), which excites fluorescent surfaces.
vec3 shade(vec3 albedo, vec3 specularColor, out float spotReach) {
    vec3 n = surfaceNormal();
    vec3 v = normalize(-eyePosition);
    vec3 sum = vec3(0.0);
    spotReach = 0.0;
    uint todo = drawLights();
    while (todo != 0u) {
        int i = findLSB(todo);
        todo &= todo - 1u;
        float reach = lightReach(lights[i]);
        if (lights[i].cosInner >= 0.0) spotReach += reach;
        vec3 l = normalize(lights[i].eyePosition.xyz - eyePosition);
        float diffuse = max(dot(n, l), 0.0);
        vec3 h = normalize(l + v);
        // The shininess of 32 as five squarings: a general power is a logarithm and an
        // exponential, which a software rasteriser computes with long polynomials.
        float s2 = max(dot(n, h), 0.0);
        s2 *= s2;
        s2 *= s2;
        s2 *= s2;
        s2 *= s2;
        s2 *= s2;
        float specular = diffuse > 0.0 ? s2 : 0.0;
        sum += lights[i].color.rgb * reach * (albedo * diffuse + specularColor * specular);
    }
    return sum;
}
