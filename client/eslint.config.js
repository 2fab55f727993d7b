// The interface's import rules. Layers, each importing only the ones below it:
//   app/ -> views/ -> shared/ (composed pieces: list, form, ...) -> core/ -> the base kit
// where the base kit is shared/ui, shared/format and shared/toast (no import of anything above them).
// A view reaches another view only through that view's index.ts ('@/views/pedagogy'), never a file inside it.
import tseslint from 'typescript-eslint';
import { importX } from 'eslint-plugin-import-x';
import { createTypeScriptImportResolver } from 'eslint-import-resolver-typescript';
import reactHooks from 'eslint-plugin-react-hooks';
import { readdirSync } from 'node:fs';

const KIT = ['./shared/ui', './shared/format', './shared/toast'];
// Every folder of views/ is a view: a new one is under the rules without being listed here.
const VIEWS = readdirSync(new URL('./views', import.meta.url), { withFileTypes: true })
  .filter((entry) => entry.isDirectory())
  .map((entry) => entry.name);

/** One zone per view: the other views' files, except their index.ts. */
const viewZones = VIEWS.map((name) => ({
  target: `./views/${name}`,
  from: './views',
  except: [`./${name}`, ...VIEWS.filter((other) => other !== name).map((other) => `./${other}/index.ts`)],
  message: 'Une vue atteint une autre vue par son index.ts seulement.',
}));

/** The layer rules; tests of core/ may also use the test helpers of shared/ (renderScreen, stubs). */
function layerZones({ forTests }) {
  return [
    { target: ['./core', './shared', './views'], from: './app', message: "Seul app/ assemble l'application." },
    { target: ['./core', './shared'], from: './views', message: 'core/ et shared/ ne dépendent pas des vues.' },
    ...(forTests
      ? []
      : [
          {
            target: './core',
            from: './shared',
            except: KIT.map((dir) => dir.replace('./shared', '.')),
            message: 'core/ n’utilise de shared/ que le kit de base (ui, format, toast).',
          },
        ]),
    { target: KIT, from: ['./core', './views', './app'], message: 'Le kit de base ne dépend de rien au-dessus de lui.' },
    ...KIT.map((dir) => ({
      target: dir,
      from: './shared',
      except: KIT.map((other) => other.replace('./shared', '.')),
      message: 'Le kit de base ne dépend que de lui-même.',
    })),
    ...viewZones,
  ];
}

export default tseslint.config(
  { ignores: ['dist/**', 'node_modules/**', 'test-results/**', 'playwright-report/**'] },
  {
    files: ['**/*.{ts,tsx}'],
    extends: [importX.flatConfigs.typescript],
    plugins: { 'react-hooks': reactHooks },
    languageOptions: { parser: tseslint.parser, ecmaVersion: 2022, sourceType: 'module' },
    settings: { 'import-x/resolver-next': [createTypeScriptImportResolver({ project: './tsconfig.json' })] },
    rules: {
      'react-hooks/rules-of-hooks': 'error',
      'react-hooks/exhaustive-deps': 'error',
      'import-x/no-cycle': ['error', { ignoreExternal: true }],
      'import-x/no-restricted-paths': ['error', { zones: layerZones({ forTests: false }) }],
    },
  },
  {
    files: ['**/*.test.{ts,tsx}'],
    rules: { 'import-x/no-restricted-paths': ['error', { zones: layerZones({ forTests: true }) }] },
  },
  // Playwright fixtures hand their value to a callback named `use`: not a React hook.
  { files: ['e2e/**'], rules: { 'react-hooks/rules-of-hooks': 'off' } },
);
