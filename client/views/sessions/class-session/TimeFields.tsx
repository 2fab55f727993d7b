import { Card, CardContent, Input, Label } from '@/shared/ui';

export function TimeFields({
  arrival,
  departure,
  locked,
  disabled,
  onChange,
}: {
  arrival: string;
  departure: string;
  locked: boolean;
  disabled: boolean;
  onChange: (field: 'arrival' | 'departure', typed: string) => void;
}) {
  return (
    <Card>
      <CardContent className="grid gap-4 p-4 sm:grid-cols-2">
        <div className="space-y-1.5">
          <Label htmlFor="session-arrival">Heure d&apos;arrivée{locked ? ' · définie par le scan' : ''}</Label>
          <Input
            id="session-arrival"
            inputMode="numeric"
            maxLength={5}
            placeholder="HH:MM"
            value={arrival}
            disabled={disabled || locked}
            onChange={(e) => onChange('arrival', e.target.value)}
          />
        </div>
        <div className="space-y-1.5">
          <Label htmlFor="session-departure">Heure de départ</Label>
          <Input
            id="session-departure"
            inputMode="numeric"
            maxLength={5}
            placeholder="HH:MM"
            value={departure}
            disabled={disabled}
            onChange={(e) => onChange('departure', e.target.value)}
          />
        </div>
      </CardContent>
    </Card>
  );
}
