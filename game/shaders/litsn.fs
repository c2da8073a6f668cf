#version 420
// Opaque lit surface: diffuse and specular maps, normal map, up to 16 point and spot lights.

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
uniform sampler2D diffuseTexture;
uniform sampler2D specularTexture;
uniform sampler2D normalTexture;

in vec3 worldPosition;
in vec3 eyePosition;
in vec3 eyeNormal;
in vec3 eyeTangent;
in vec2 texCoord;

out vec4 fragColor;

const float shininess = 32.0;

// How much of a light reaches the fragment: cone (smooth step between the outer and inner
// cosines, squared) times the radius falloff (1 - d^2/r^2)^2. Both cosines -1: no cone.
float lightReach(LightData light) {
    float radius = light.color.w;
    if (radius <= 0.0) return 0.0;
    vec3 d = worldPosition - light.position.xyz;
    float dist = length(d);
    float a = clamp(1.0 - (dist * dist) / (radius * radius), 0.0, 1.0);
    float c = dist > 0.0 ? clamp(dot(d / dist, light.direction.xyz), 0.0, 1.0) : 1.0;
    float lo = min(light.cosInner, light.cosOuter);
    float hi = max(light.cosInner, light.cosOuter);
    float s = hi > lo ? smoothstep(lo, hi, c) : step(hi, c);
    return s * s * a * a;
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

// Diffuse and specular light from every light of the block.
vec3 shade(vec3 albedo, vec3 specularColor) {
    vec3 n = surfaceNormal();
    vec3 v = normalize(-eyePosition);
    vec3 sum = vec3(0.0);
    int count = clamp(lightsNr, 0, 16);
    for (int i = 0; i < count; ++i) {
        float reach = lightReach(lights[i]);
        if (reach <= 0.0) continue;
        vec3 l = normalize(lights[i].eyePosition.xyz - eyePosition);
        float diffuse = max(dot(n, l), 0.0);
        if (diffuse <= 0.0) continue;
        vec3 h = normalize(l + v);
        float specular = pow(max(dot(n, h), 0.0), shininess);
        sum += lights[i].color.rgb * reach * (albedo * diffuse + specularColor * specular);
    }
    return sum;
}

void main() {
    vec3 albedo = texture(diffuseTexture, texCoord).rgb;
    vec3 specularColor = texture(specularTexture, texCoord).rgb;
    fragColor = vec4(shade(albedo, specularColor), 1.0);
}
